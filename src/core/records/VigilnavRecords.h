/*
 * Declares the byte layouts of two Vigilnav device records: the 16-byte flash header CFG and the
 * 45-byte EEPROM record VIGILNAVEE_STRUCT. Raw bytes read from a device are viewed as these
 * structs in place. Both structs are packed to one-byte alignment, and every field offset is
 * checked when the code compiles. The two flag types name single bits of one byte each: ConfigBits
 * of the header, and on model 3, byte 10 of the header.
 */
#pragma once

#include "records/FlagByte.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The multi-byte fields (uint16_t, uint32_t, float) are read straight out of device bytes, so a
// big-endian build would see every such value byte-swapped; this check stops that build instead.
static_assert(std::endian::native == std::endian::little,
              "the device records are little-endian and are used in place");

// ConfigBits of the Vigilnav flash header.
struct VIGILNAV_CONFIGBITS : FlagByte {
    // The eight names use the numbers 0 to 7 once each, so every position of the ConfigBits byte
    // has a name.
    static constexpr FlagBit SoundOff{0};
    static constexpr FlagBit SpeedingSoundOff{1};
    static constexpr FlagBit IgnoreUnverifiedOrShowSpeed{2};
    static constexpr FlagBit WarnOtherDirection{3};
    static constexpr FlagBit SpeedMph{4};
    static constexpr FlagBit DistanceYards{5};
    static constexpr FlagBit ToggleSpeedDifference{6};
    static constexpr FlagBit FixSignal{7};
};

// Byte 10 of the header on model 3, where models 1 and 2 keep the switch-on voltage.
struct VIGILNAV_MODEL3BITS : FlagByte {
    static constexpr FlagBit SpeedKnots{0};
    static constexpr FlagBit LogbookOff{1};
    // Number 2 has no name in this type.
    static constexpr FlagBit OneDecimal{3};
};

#pragma pack(push, 1)
// The 16-byte header at address 0 of a Vigilnav device's serial flash.
struct CFG {
    uint16_t MaxPos;
    VIGILNAV_CONFIGBITS ConfigBits;
    uint8_t DisplayMode;
    uint8_t Brightness;
    uint8_t MemoryType;
    // CheckNumber sits at offset 6, not on a four-byte boundary; the packing keeps it there so the
    // struct matches the device bytes.
    uint32_t CheckNumber;
    // Offset 10, the byte that the model 3 header uses for VIGILNAV_MODEL3BITS instead.
    uint8_t Hi_Trigger;
    uint8_t Lo_Trigger;
    uint8_t FlashLayoutVersion;
    uint8_t TimeBeforeWarning;
    uint8_t AllowedOverspeed;
    uint8_t LoadedWithVer;
};

// The 45-byte Vigilnav EEPROM record.
struct VIGILNAVEE_STRUCT {
    uint32_t ID_Num;
    uint16_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Min;
    uint8_t Sec;
    uint8_t Sec100;
    uint8_t Reserved[4];
    uint16_t MaxPos;
    uint16_t StartLog;
    uint16_t NumLog;
    uint16_t MaxLog;
    float LastLat;
    float LastLon;
    uint8_t LastYear;
    uint8_t LastMonth;
    uint8_t LastDay;
    uint8_t LastHour;
    uint8_t LastMinute;
    float TripLog;
    float TripDisp;
};
#pragma pack(pop)

// Changing a field's type or order moves the offsets after it and fails these checks, so the
// struct cannot drift from the device layout unnoticed.
static_assert(sizeof(CFG) == 16);
static_assert(offsetof(CFG, MaxPos) == 0);
static_assert(offsetof(CFG, ConfigBits) == 2);
static_assert(offsetof(CFG, DisplayMode) == 3);
static_assert(offsetof(CFG, Brightness) == 4);
static_assert(offsetof(CFG, MemoryType) == 5);
static_assert(offsetof(CFG, CheckNumber) == 6);
static_assert(offsetof(CFG, Hi_Trigger) == 10);
static_assert(offsetof(CFG, Lo_Trigger) == 11);
static_assert(offsetof(CFG, FlashLayoutVersion) == 12);
static_assert(offsetof(CFG, TimeBeforeWarning) == 13);
static_assert(offsetof(CFG, AllowedOverspeed) == 14);
static_assert(offsetof(CFG, LoadedWithVer) == 15);

// 45 = 4 (ID_Num) + 2 (Year) + 6 single date bytes + 4 reserved + 4 × 2 (MaxPos to MaxLog) + 2 × 4
// floats + 5 last-date bytes + 2 × 4 floats.
static_assert(sizeof(VIGILNAVEE_STRUCT) == 45);
static_assert(offsetof(VIGILNAVEE_STRUCT, ID_Num) == 0);
static_assert(offsetof(VIGILNAVEE_STRUCT, Year) == 4);
static_assert(offsetof(VIGILNAVEE_STRUCT, Month) == 6);
static_assert(offsetof(VIGILNAVEE_STRUCT, Day) == 7);
static_assert(offsetof(VIGILNAVEE_STRUCT, Hour) == 8);
static_assert(offsetof(VIGILNAVEE_STRUCT, Min) == 9);
static_assert(offsetof(VIGILNAVEE_STRUCT, Sec) == 10);
static_assert(offsetof(VIGILNAVEE_STRUCT, Sec100) == 11);
static_assert(offsetof(VIGILNAVEE_STRUCT, Reserved) == 12);
static_assert(offsetof(VIGILNAVEE_STRUCT, MaxPos) == 16);
static_assert(offsetof(VIGILNAVEE_STRUCT, StartLog) == 18);
static_assert(offsetof(VIGILNAVEE_STRUCT, NumLog) == 20);
static_assert(offsetof(VIGILNAVEE_STRUCT, MaxLog) == 22);
static_assert(offsetof(VIGILNAVEE_STRUCT, LastLat) == 24);
static_assert(offsetof(VIGILNAVEE_STRUCT, LastLon) == 28);
static_assert(offsetof(VIGILNAVEE_STRUCT, LastYear) == 32);
static_assert(offsetof(VIGILNAVEE_STRUCT, LastMonth) == 33);
static_assert(offsetof(VIGILNAVEE_STRUCT, LastDay) == 34);
static_assert(offsetof(VIGILNAVEE_STRUCT, LastHour) == 35);
static_assert(offsetof(VIGILNAVEE_STRUCT, LastMinute) == 36);
static_assert(offsetof(VIGILNAVEE_STRUCT, TripLog) == 37);
static_assert(offsetof(VIGILNAVEE_STRUCT, TripDisp) == 41);
