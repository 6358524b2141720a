#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

// What an attach derives from the identity bytes, without touching a port: memory geometry,
// model and name, version texts, capabilities by firmware version, and the GNSS week roll-over.

struct FlashGeometry {
    uint16_t pagesize = 0;
    uint32_t pages = 0;
    QString MemoryTypeString;
};

struct PelkorMemory {
    FlashGeometry flash;
    uint16_t eepromsize = 0;
    bool IsPic32 = false;
};

// config_lo bit 0 selects 64 Mbit; bit 1, tested after it, the 128 Mbit generation and wins.
PelkorMemory PelkorMemoryFromConfig(uint8_t config_lo);

struct PelkorUnit {
    QString UnitNameString;
    int32_t IsModel = 0;
    bool IsGPRS = false;
    bool IsWIFI = false;
    bool IsBLE = false;
};

PelkorUnit PelkorUnitFromConfig(uint8_t config_hi, uint8_t config_lo);

struct PelkorVersion {
    QString UnitVersionString;
    QString VersionType;
};

// "1.8 beta 3" and the like. The build kind comes from the EEPROM byte BV_char; an unknown kind
// is read as alpha and its build number reset to 0 in the image, hence the reference.
PelkorVersion PelkorVersionText(uint8_t VerHi, uint8_t VerLo, uint8_t BV_char, uint8_t& BV_subversion);

// Whether the firmware answers the flash block checksum command.
bool PelkorHasFlashChecksum(uint8_t VerHi, uint8_t VerLo, uint8_t BV_char, uint8_t BV_subversion);

// The maker's interface always carries model 3 with its fixed flash.
FlashGeometry VigilnavModel3Geometry();
// Behind the FTDI adapter the flash header's memory-type byte names the chip.
FlashGeometry VigilnavFtdiGeometry(uint8_t memoryTypeByte);
// Number of 10-byte camera records after the 16-byte flash header; 0 without flash.
int32_t VigilnavMaxCam(uint32_t flashsize);
bool VigilnavGpsTalkCapable(uint8_t VerHi, uint8_t VerLo);
// From 2.5 on a Vigilnav has a 128-byte EEPROM image and takes firmware updates.
bool VigilnavHasEeprom(uint8_t VerHi, uint8_t VerLo);
QString VigilnavVersionText(uint8_t VerHi, uint8_t VerLo, bool IsLogger, int32_t IsModel, uint8_t HardWare);

// Devices with the GNSS week-number fault report dates 1024 weeks early.
constexpr int RollOverDays = 7168;

// Device years are bytes: below 80 they count from 2000, otherwise from 1900.
int DeviceYear(uint8_t yearByte);

// Moves t forward in 7168-day steps while it is not later than today 00:00 minus 7168 days.
// Date-times here are wall-clock values as the device stores them (kept in Qt::UTC so no
// daylight-saving shift can touch them). An invalid t is returned unchanged.
QDateTime RollOverForward(const QDateTime& t, const QDate& today);

// A device date-time from its bytes, or an invalid QDateTime when the bytes name no real date.
QDateTime DeviceDateTime(uint8_t yearByte, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second);
