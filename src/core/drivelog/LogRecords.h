#pragma once

#include "records/LogBook.h"

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <span>
#include <vector>

#pragma pack(push, 1)

// The older 19-byte Pelkor log record.
struct OldLogBook {
    POSITION Pos;
    float Distance;
    DATETIME Time;
    uint8_t Event; // low 4 bits event code, high 4 bits travel type
};

// A Vigilnav log record: one whole trip. Its times carry no seconds.
struct VigilnavLogBook {
    POSITION Start;
    uint8_t StartYear, StartMonth, StartDay, StartHour, StartMinute;
    POSITION End;
    uint8_t EndYear, EndMonth, EndDay, EndHour, EndMinute;
    float Distance;
};

#pragma pack(pop)

static_assert(sizeof(OldLogBook) == 19);
static_assert(offsetof(OldLogBook, Distance) == 8);
static_assert(offsetof(OldLogBook, Time) == 12);
static_assert(offsetof(OldLogBook, Event) == 18);
static_assert(sizeof(VigilnavLogBook) == 30);
static_assert(offsetof(VigilnavLogBook, StartYear) == 8);
static_assert(offsetof(VigilnavLogBook, End) == 13);
static_assert(offsetof(VigilnavLogBook, EndYear) == 21);
static_assert(offsetof(VigilnavLogBook, Distance) == 26);

// The event code an older record is written with for the device's present state (an end point).
constexpr uint8_t OldLogPresentStateEvent = 6;

// The newer form of an older record: same position, time and trip meter, driver 0, the travel type
// from the high bits and the record type and reason from the event code.
LogBook ConvertOldLogBook(const OldLogBook& old);

// Records laid one after another in bytes (size a multiple of the record size), copied out.
template <class Record>
std::vector<Record> RecordsFromBytes(std::span<const uint8_t> bytes)
{
    std::vector<Record> records(bytes.size() / sizeof(Record));
    if (!records.empty())
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(Record));
    return records;
}
