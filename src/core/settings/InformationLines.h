#pragma once

#include "device/Pelkor.Structs.h"
#include "records/Pelkor.MapData.h"
#include "device/Vigilnav.Structs.h"
#include "records/EepromData.h"
#include "records/VigilnavRecords.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

// The fact lines of the information readout, built from what the device gave. Pure: the caller
// reads the device and logs the lines in order.

// What a Pelkor readout is built from besides the settings image.
struct PelkorFacts {
    BL identity{};
    uint8_t configLo = 0;
    uint32_t flashsize = 0;
    uint32_t freeMemory = 0;
    bool isLogger = false;
    // The speed limit the device gives for a speed code; nothing when it could not say.
    std::function<std::optional<int>(uint16_t)> speedLimit;
};

struct VigilnavFacts {
    D18 identity{};
    QString memoryType;
    uint32_t flashsize = 0;
    bool isFirmwareUpdateable = false;
    bool isLogger = false;
    VIGILNAVEE_STRUCT eeprom{};
};

// How the lines are written: the user's number and date formats, their time zone, and today.
struct ReadoutStyle {
    QLocale locale;
    QTimeZone localZone = QTimeZone::systemTimeZone();
    QDate today = QDate::currentDate();
};

QStringList PelkorInformationLines(const EEPROM_data& ee, const PelkorFacts& facts, const ReadoutStyle& style);
QStringList VigilnavInformationLines(const VigilnavFacts& facts, const ReadoutStyle& style);

// When and by which program the database was installed; nothing when the stored date is not a date.
std::optional<QString> DatabaseInstalledLine(const EEPROM_data& ee, const QDate& today);

// The summary of personal positions: their count, one line per position (already written), the
// room left for more, and the count of the other positions.
struct PersonalPositionFacts {
    QStringList positions;
    int32_t otherPositions = 0;
    // Pelkor: the camera area; Vigilnav: the flash header's count and the capacity.
    bool isPelkor = true;
    MapDataStruct camArea{};
    int64_t vigilnavCapacity = 0;
    uint16_t vigilnavUsed = 0;
};
QStringList PersonalPositionLines(const PersonalPositionFacts& facts);
