/*
 * Describes the device's 256-byte settings image as a packed struct, used in place byte for byte.
 * The flag byte types name bits with FlagBit and bit ranges with FlagGroup for the flag fields.
 * The static asserts at the end pin the size and every field offset, so an edit that moves a field
 * fails to compile. The image falls into six areas, each ending in a checksum byte. _byte exposes
 * the whole image for copying and checksums.
 */
#pragma once

#include "records/FlagByte.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

// The floats and 16-bit fields are read straight from the device's bytes. On a big-endian host
// they would come out byte-swapped, so the build stops instead.
static_assert(std::endian::native == std::endian::little,
              "the device records are little-endian and are used in place");

// Flag bytes of the Pelkor settings image. Each names the bits and groups this program uses.
struct FLAGS0_TYPE : FlagByte {};

struct FLAGS_TYPE : FlagByte {
    static constexpr FlagBit OneDecimal{0};
    static constexpr FlagBit EconomicSound{2};
    static constexpr FlagBit LowVolume{3};
    static constexpr FlagGroup UpBeep{4, 2};   // 0 silent, 1 when it can be raised safely, 2 always
    static constexpr FlagGroup DownBeep{6, 2}; // 0 silent, 1 only when speeding, 2 always
};

struct FLAGS2_TYPE : FlagByte {
    // CameraDisplay takes bits 0 to 2, values 0 to 7, leaving bit 3 to CamSpeedingSound.
    static constexpr FlagGroup CameraDisplay{0, 3};
    static constexpr FlagBit CamSpeedingSound{3};
    static constexpr FlagBit CamApproachSound{4};
    static constexpr FlagBit HalfHourSignal{5};
    static constexpr FlagBit FixSignal{6};
    static constexpr FlagBit RedReminder{7};
};

// Bit n hides display mode n (OFF, SPE, BER, SAT, ALT, TRI, BAT, DIF).
struct FLAGS3_TYPE : FlagByte {};

struct FLAGS4_TYPE : FlagByte {
    static constexpr FlagBit HideIsa{0};
    static constexpr FlagBit AlwaysShowNewLimit{1};
    static constexpr FlagBit ToggleLimitWhenSpeeding{2};
    static constexpr FlagBit CamWarnEverySecond{3};
    static constexpr FlagBit YellowReminder{4};
    static constexpr FlagBit SilentWarning{5};
    // Bits 6 and 7, the top of the byte.
    static constexpr FlagGroup NmeaOutput{6, 2};
};

struct FLAGS5_TYPE : FlagByte {
    static constexpr FlagGroup NewLimitColour{0, 2};
    static constexpr FlagBit NoStartPointSound{2};
    static constexpr FlagBit SlopeAdjust{3};
    static constexpr FlagBit AltitudeSlopeToggle{4};
    static constexpr FlagBit TripTypeReminder{5};
    static constexpr FlagBit FlashingCamWarning{6};
    static constexpr FlagBit AutoTripType{7};
};

// Bit n silences the speeding sound for speed-limit row n (rows 0..7).
struct FLAGS6_TYPE : FlagByte {};

struct FLAGS7_TYPE : FlagByte {
    static constexpr FlagBit NoSpeedingSoundRow8{0};
    static constexpr FlagBit NoSpeedingSoundRow9{1};
    // This covers the same bits 0 and 1 as the two single row flags, so rows 8 and 9 can be read
    // or set together.
    static constexpr FlagGroup SpeedingSuppression{0, 2};
    static constexpr FlagBit GreenToYellowSound{4};
    static constexpr FlagBit ToRedSound{5};
    static constexpr FlagBit Dim5V{6};
    static constexpr FlagBit GnssOnInSleep{7};
};

struct FLAGS8_TYPE : FlagByte {
    static constexpr FlagBit LogIndicatorDot{2};
    static constexpr FlagBit LogNeedsPin{5};
};

struct SPEEDDISTANCE_TYPE : FlagByte {
    // SpeedUnit is the low nibble and DistanceUnit the high nibble.
    static constexpr FlagGroup SpeedUnit{0, 4};
    static constexpr FlagGroup DistanceUnit{4, 4};
};

// Colour thresholds of one speed-limit row, km/h relative to the limit.
struct SpeedLimitRow {
    // Signed, so a threshold may lie below the limit.
    int8_t Yellow;
    int8_t Red;
};

#pragma pack(push, 1)
// The 256-byte Pelkor settings image, byte for byte as the device keeps it.
struct EEPROM_data {
    // Area 1: last point, trip meters, counters.
    float lat;
    float lon;
    uint16_t SpeedType;
    uint8_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Second;
    float Trip;
    float LogTrip;
    uint16_t retardations;
    uint16_t LoggerCount;
    FLAGS0_TYPE flags0;
    uint16_t UploadedLogs;
    // Closes area 1, offsets 0 to 31. UploadedLogs fills offsets 29 and 30.
    uint8_t checksum;
    // Area 2: user settings.
    uint8_t DisplayMode;
    uint8_t X_YellowLimit;
    uint8_t X_RedLimit;
    FLAGS_TYPE flags;
    uint8_t MaxSpeed;
    uint8_t Look_A_Head;
    // Ten rows of two bytes fill offsets 38 to 57, which puts flags2 at 58.
    SpeedLimitRow SpeedLimits[10];
    FLAGS2_TYPE flags2;
    uint8_t CamSeconds;
    uint8_t OverSpeed;
    FLAGS3_TYPE flags3;
    FLAGS4_TYPE flags4;
    uint8_t NewIsaSpeedDisplayDelay;
    uint8_t IsaOverSpeedToggleDelay;
    uint8_t ShowNormalToggleDelay;
    uint8_t YellowBeepDelay;
    uint8_t RedBeepDelay;
    uint8_t SpeedCamSound;
    uint8_t SpeedCamSpeedSound;
    uint8_t NewSpeedLower;
    uint8_t NewSpeedFaster;
    uint8_t YellowSound;
    uint8_t RedSound;
    uint8_t AddTunnel;
    uint8_t AddStart;
    uint8_t LogStopTime;
    SPEEDDISTANCE_TYPE SpeedDistanceUnit;
    FLAGS5_TYPE flags5;
    uint8_t BL_VerLo;
    uint8_t BL_VerHi;
    uint8_t DB_Year;
    uint8_t DB_Month;
    uint8_t DB_Day;
    char BV_char;
    uint8_t BV_subversion;
    uint8_t Marginal;
    uint8_t AutoLogSetting;
    // Packing puts this 16-bit value at offset 88 with no padding before it.
    uint16_t MinLogMoving;
    uint8_t TriggerVolt;
    uint8_t SecondsTriggerLogger;
    FLAGS6_TYPE flags6;
    FLAGS7_TYPE flags7;
    FLAGS8_TYPE flags8;
    // Closes area 2, offsets 32 to 95.
    uint8_t checksum2;
    // Area 3: speed statistics, personal positions, PIN.
    float green_trip_50;
    float over_trip_50;
    float timer_50;
    float green_trip;
    float over_trip;
    float timer;
    // A 16-bit count, so at most 65535 slots.
    uint16_t PersonalCamPos;
    uint16_t pin;
    uint8_t Deact_Year;
    uint8_t Deact_Month;
    uint8_t Deact_Day;
    // Closes area 3, offsets 96 to 127.
    uint8_t checksum3;
    // Area 4.
    uint8_t reserved4[31];
    uint8_t checksum4;
    // Area 5: serial rates.
    uint8_t gps_baud;
    uint8_t wifi_baud;
    // Offsets 162 to 222.
    uint8_t reserved5[61];
    uint8_t checksum5;
    // Area 6.
    uint8_t reserved6[31];
    // The last byte, at offset 255.
    uint8_t checksum6;

    // The image as bytes from offset 0, for copying and checksums.
    std::span<uint8_t, 256> _byte() { return std::span<uint8_t, 256>(reinterpret_cast<uint8_t*>(this), 256); }
    // A view of this object, valid only as long as the object itself.
    std::span<const uint8_t, 256> _byte() const
    {
        return std::span<const uint8_t, 256>(reinterpret_cast<const uint8_t*>(this), 256);
    }
};
#pragma pack(pop)

// Each check carries the field's name as its message, so a moved field is named when the build
// fails.
#define PELKOR_AT(field, offset) static_assert(offsetof(EEPROM_data, field) == (offset), #field)
static_assert(sizeof(EEPROM_data) == 256);
PELKOR_AT(lat, 0);
PELKOR_AT(lon, 4);
PELKOR_AT(SpeedType, 8);
PELKOR_AT(Year, 10);
PELKOR_AT(Month, 11);
PELKOR_AT(Day, 12);
PELKOR_AT(Hour, 13);
PELKOR_AT(Minute, 14);
PELKOR_AT(Second, 15);
PELKOR_AT(Trip, 16);
PELKOR_AT(LogTrip, 20);
PELKOR_AT(retardations, 24);
PELKOR_AT(LoggerCount, 26);
PELKOR_AT(flags0, 28);
PELKOR_AT(UploadedLogs, 29);
PELKOR_AT(checksum, 31);
PELKOR_AT(DisplayMode, 32);
PELKOR_AT(X_YellowLimit, 33);
PELKOR_AT(X_RedLimit, 34);
PELKOR_AT(flags, 35);
PELKOR_AT(MaxSpeed, 36);
PELKOR_AT(Look_A_Head, 37);
PELKOR_AT(SpeedLimits, 38);
PELKOR_AT(flags2, 58);
PELKOR_AT(CamSeconds, 59);
PELKOR_AT(OverSpeed, 60);
PELKOR_AT(flags3, 61);
PELKOR_AT(flags4, 62);
PELKOR_AT(NewIsaSpeedDisplayDelay, 63);
PELKOR_AT(IsaOverSpeedToggleDelay, 64);
PELKOR_AT(ShowNormalToggleDelay, 65);
PELKOR_AT(YellowBeepDelay, 66);
PELKOR_AT(RedBeepDelay, 67);
PELKOR_AT(SpeedCamSound, 68);
PELKOR_AT(SpeedCamSpeedSound, 69);
PELKOR_AT(NewSpeedLower, 70);
PELKOR_AT(NewSpeedFaster, 71);
PELKOR_AT(YellowSound, 72);
PELKOR_AT(RedSound, 73);
PELKOR_AT(AddTunnel, 74);
PELKOR_AT(AddStart, 75);
PELKOR_AT(LogStopTime, 76);
PELKOR_AT(SpeedDistanceUnit, 77);
PELKOR_AT(flags5, 78);
PELKOR_AT(BL_VerLo, 79);
PELKOR_AT(BL_VerHi, 80);
PELKOR_AT(DB_Year, 81);
PELKOR_AT(DB_Month, 82);
PELKOR_AT(DB_Day, 83);
PELKOR_AT(BV_char, 84);
PELKOR_AT(BV_subversion, 85);
PELKOR_AT(Marginal, 86);
PELKOR_AT(AutoLogSetting, 87);
PELKOR_AT(MinLogMoving, 88);
PELKOR_AT(TriggerVolt, 90);
PELKOR_AT(SecondsTriggerLogger, 91);
PELKOR_AT(flags6, 92);
PELKOR_AT(flags7, 93);
PELKOR_AT(flags8, 94);
PELKOR_AT(checksum2, 95);
PELKOR_AT(green_trip_50, 96);
PELKOR_AT(over_trip_50, 100);
PELKOR_AT(timer_50, 104);
PELKOR_AT(green_trip, 108);
PELKOR_AT(over_trip, 112);
PELKOR_AT(timer, 116);
PELKOR_AT(PersonalCamPos, 120);
PELKOR_AT(pin, 122);
PELKOR_AT(Deact_Year, 124);
PELKOR_AT(Deact_Month, 125);
PELKOR_AT(Deact_Day, 126);
PELKOR_AT(checksum3, 127);
PELKOR_AT(reserved4, 128);
PELKOR_AT(checksum4, 159);
PELKOR_AT(gps_baud, 160);
PELKOR_AT(wifi_baud, 161);
PELKOR_AT(reserved5, 162);
PELKOR_AT(checksum5, 223);
PELKOR_AT(reserved6, 224);
PELKOR_AT(checksum6, 255);
#undef PELKOR_AT
