#pragma once

#include "device/Pelkor.Structs.h"
#include "device/Vigilnav.Structs.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>

// Who the attached device is and what it can do. Every attach sets it; it keeps its values after
// the detach until the next attach, and the window enables its buttons from it.
struct DeviceIdentity {
    // LatestLogg when the device reported no drive-log entry.
    static QDateTime NoLogDate() { return QDateTime(QDate(1971, 8, 17), QTime(0, 0), Qt::UTC); }

    bool IsPelkor = false;
    bool IsVigilnav = false;
    bool IsLogger = false;
    bool IsGPSTalkCapable = false;
    bool IsPayStation = false;
    bool IsCam = false;
    bool IsGPRS = false;
    bool IsWIFI = false;
    bool IsPic32 = false;
    bool IsBLE = false;
    bool IsFirmwareUpdateable = false;
    bool IsFlashChecksum = false;
    int32_t IsModel = 0;
    uint16_t pagesize = 0;
    uint32_t pages = 0;
    uint32_t flashsize = 0;
    uint16_t eepromsize = 0;
    int32_t MaxCam = 0;
    uint8_t VerHi = 0;
    uint8_t VerLo = 0;

    QString MemoryTypeString;
    QString UnitNameString;
    QString UnitVersionString;
    QString VersionType;
    PELKOR_TYPE Pelkor_Type{};
    D18 Vigilnav_Type{};
    // A Pelkor's boot-loader record, as GetSerial read it last.
    BL Pelkor300{};
    // When the device last logged a position (NoLogDate when it never did).
    QDateTime LatestLogg = NoLogDate();
};
