/*
 * Converts older Pelkor records to LogBook by looking up the low event bits in a fixed table.
 */
#include "drivelog/LogRecords.h"

#include <array>

namespace {

struct RecAndReason {
    uint8_t Rec;
    uint8_t Reason;
};

// Event codes 0 to 15 of the older records.
constexpr std::array<RecAndReason, 16> EventTable = {{
    {0, 0},  {0, 4},  {0, 12}, {0, 11}, {0, 9}, {0, 0}, // 0-5
    {1, 0},  {1, 3},  {1, 5},  {1, 10}, {1, 1}, {1, 0}, // 6-11
    {3, 8},  {2, 7},  {0, 0},  {0, 0},                  // 12-15
}};

} // namespace

LogBook ConvertOldLogBook(const OldLogBook& old)
{
    // Masking to four bits keeps the index within the 16 entries. Event 0x2C uses entry 12 and
    // travel type 2.
    const RecAndReason kind = EventTable[old.Event & 0x0F];
    LogBook record{};
    record.Pos = old.Pos;
    record.Time = old.Time;
    record.Distance = old.Distance;
    record.Rec = kind.Rec;
    record.Reason = kind.Reason;
    record.Driver = 0;
    record.TravelType = static_cast<uint8_t>(old.Event >> 4);
    return record;
}
