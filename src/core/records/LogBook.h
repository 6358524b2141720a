#pragma once

#include <QDateTime>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "log records are read in place");

#pragma pack(push, 1)

struct POSITION {
    float lat;
    float lon;
};

// A device time: two-digit year (80..99 the 1900s, 0..79 the 2000s), UTC.
struct DATETIME {
    uint8_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Second;
};

// One drive-log record of a Pelkor in its newer 22-byte form; older records are converted to it.
struct LogBook {
    POSITION Pos;
    DATETIME Time;
    float Distance; // trip meter at this point, metres
    uint8_t Rec;
    uint8_t Reason;
    uint8_t Driver;
    uint8_t TravelType;
};

#pragma pack(pop)

static_assert(sizeof(LogBook) == 22);
static_assert(offsetof(LogBook, Time) == 8);
static_assert(offsetof(LogBook, Distance) == 14);
static_assert(offsetof(LogBook, Rec) == 18);
static_assert(offsetof(LogBook, Reason) == 19);
static_assert(offsetof(LogBook, Driver) == 20);
static_assert(offsetof(LogBook, TravelType) == 21);

// Record types: a passage or manual point ends one trip and starts the next; any other value
// counts as an end point.
namespace LogRec {
constexpr uint8_t Start = 0;
constexpr uint8_t End = 1;
constexpr uint8_t Passage = 2;
constexpr uint8_t Manual = 3;
} // namespace LogRec

namespace LogReason {
constexpr uint8_t Backup = 5;
constexpr uint8_t TollStation = 7;
} // namespace LogReason

namespace LogTravel {
constexpr uint8_t Auto = 0;
constexpr uint8_t Business = 1;
constexpr uint8_t Private = 2;
constexpr uint8_t FromPassage = 255; // a trip that starts at a passage point
} // namespace LogTravel

// One trip. Its times are moments (kept in UTC so that long logs compare fast) and are shown in
// the user's local time.
struct LoggerDataStruct {
    float StartLat = 0;
    float StartLon = 0;
    QDateTime StartTid;
    float SlutLat = 0;
    float SlutLon = 0;
    QDateTime SlutTid;
    float Distance = 0;
    uint8_t TravelType = 0;
    bool KnappPunkt = false;
    uint32_t UserID = 0;
};

// The texts the records grid shows.
QString LogRecText(uint8_t rec);        // "Startpunkt" ... "okänd"
QString LogReasonText(uint8_t reason);  // "Backup", "Betalstation" ... "okänd"
QString LogTravelText(uint8_t travel);  // "Auto", "Tjänst", "Privat", else empty
