#pragma once

#include <QDateTime>

#include <cstdint>
#include <stdexcept>

#pragma pack(push, 1)
// A date and time as the position records carry it. Sec100 holds the milliseconds modulo 256 and
// is read back as milliseconds.
struct TimeStamp {
    uint16_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Min;
    uint8_t Sec;
    uint8_t Sec100;
};
#pragma pack(pop)
static_assert(sizeof(TimeStamp) == 8);

// A TimeStamp whose fields name no real moment.
class TimeStampError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The local date and time as a moment. A wall-clock time the spring change to daylight-saving
// time skips (02:30 on that night in Sweden) is read with the offset in force before the change,
// so it becomes the same moment written in summer time (03:30) instead of an invalid date.
QDateTime LocalDateTime(const QDate& date, const QTime& time);

TimeStamp DateTimeToTimeStamp(const QDateTime& dt);
// Local time. Throws TimeStampError for impossible fields.
QDateTime TimeStampToDateTime(const TimeStamp& ts);
