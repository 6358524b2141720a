#pragma once

#include <QDateTime>

#include <cstdint>

// How a drive-log timestamp is judged. Some receivers count GPS weeks in ten bits and so report
// dates one 1 024-week period (7 168 days) early or, after a bad correction, late; such dates are
// moved by whole periods into the last period before now. A computer's clock may be somewhat
// behind GPS time: a date up to a day ahead of it is the trip in progress, taken as it is. One firmware fault dates records in
// March of 2060 or later: that is reported, never corrected.
class LogDateCheck {
public:
    // now: the present moment the periods are counted from.
    explicit LogDateCheck(const QDateTime& now);

    // A timestamp showed the March-2060 fault.
    bool Date7168Bug = false;
    // The last call moved the date by whole periods; BadDate and GoodDate are the date before and
    // after that move.
    bool AutoAdjustDateTime = false;
    QDateTime BadDate;
    QDateTime GoodDate;

    // Validates a device timestamp (UTC, two-digit year) and gives its moment in DateTime. The
    // moment is kept in UTC, which compares without time-zone look-ups; it is shown in local time.
    // A moved date is written back into Year, Month and Day. False for a date that names no real
    // moment (DateTime then 2000-01-01 00:00), for the March-2060 fault, and for a date no whole
    // number of periods brings into the last period.
    bool GoodDateTime(uint8_t& Year, uint8_t& Month, uint8_t& Day, uint8_t& Hour, uint8_t& Minute, uint8_t& Second,
                      QDateTime& DateTime);

private:
    qint64 NowMs;
    qint64 EarliestMs; // now minus one period
    qint64 LatestMs;   // now plus the clock difference tolerated
};

// One GPS week-number period in milliseconds.
constexpr qint64 WeekRollOverMs = qint64(7168) * 24 * 3600 * 1000;
// How far a device's time may be ahead of the computer's clock and still be taken as it is.
constexpr qint64 ClockAheadMs = qint64(24) * 3600 * 1000;
