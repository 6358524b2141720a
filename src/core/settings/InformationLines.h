#pragma once

#include "device/Pelkor.Structs.h"
#include "records/Pelkor.MapData.h"
#include "device/Vigilnav.Structs.h"
#include "records/EepromData.h"
#include "records/PositionRecords.h"
#include "records/VigilnavRecords.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <vector>

// The fact lines of the information readout, built from what the device gave. Pure: the caller
// reads the device and logs the lines in order.

// What a Pelkor readout is built from besides the settings image.
struct PelkorFacts {
    BL identity{};
    uint8_t configLo = 0;
    uint32_t flashsize = 0;
    uint32_t freeMemory = 0;
    bool isLogger = false;
    // The date of a database installation the program began on this device and did not finish.
    std::optional<QDate> unfinishedInstallation;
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
struct DatabaseInstall {
    QDate date;
    QString program; // "PelkorLoader" ...
    QString version; // "6.2"
    bool finished = true; // false: the stamp of an installation that was cut short
};
std::optional<DatabaseInstall> DatabaseInstalled(const EEPROM_data& ee,
                                                 const std::optional<QDate>& unfinished = std::nullopt);
std::optional<QString> DatabaseInstalledLine(const EEPROM_data& ee, const QDate& today,
                                             const std::optional<QDate>& unfinished = std::nullopt);

// A date and time the device stored, as a moment in the user's time zone; invalid when the stored
// value is no date. Without storedIn the value is taken as the user's local time, as it is shown.
QDateTime StoredMoment(int year, int month, int day, int hour, int minute, int second, const ReadoutStyle& style,
                       const std::optional<QTimeZone>& storedIn = std::nullopt);
QDateTime ManufacturedAt(const BL& id, const ReadoutStyle& style);
QDateTime ManufacturedAt(const D18& id, const ReadoutStyle& style);
QDateTime LastPointAt(const EEPROM_data& ee, const ReadoutStyle& style);       // stored in UTC
QDateTime LastPositionAt(const VIGILNAVEE_STRUCT& ee, const ReadoutStyle& style); // stored as shown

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

// Figures the lines show, for whoever shows them another way.
int FlashMegabits(uint8_t configLo);
int64_t PersonalRoomLeft(const PersonalPositionFacts& facts);

// Everything one readout found: the facts behind the lines, for a front end that wants them as
// data rather than text.
struct DeviceReadout {
    bool isPelkor = true;
    EEPROM_data eeprom{};  // Pelkor
    PelkorFacts pelkor;    // its speed limit already asked for: calling it again reads nothing
    VigilnavFacts vigilnav;
    std::optional<PersonalPositionFacts> personal; // when the device warns for cameras
    std::vector<KameraPos> personalPositions;       // the positions behind personal->positions
    ReadoutStyle style;
};
