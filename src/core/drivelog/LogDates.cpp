/*
 * Judges device timestamps against a window fixed at construction, from one GPS week-number period
 * before now to a day after it. A date outside the window is shifted by whole periods into it and
 * written back. A late date in March of 2060 or a later year is flagged instead. The results of
 * the last call stay in the public fields.
 */
#include "drivelog/LogDates.h"

#include "device/IdentityRules.h"

namespace {

QDateTime InvalidDateResult()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

bool IsMarch2060Fault(const QDate& date)
{
    return date.year() >= 2060 && date.month() == 3;
}

} // namespace

LogDateCheck::LogDateCheck(const QDateTime& now)
    : NowMs(now.toMSecsSinceEpoch())
    , EarliestMs(NowMs - WeekRollOverMs)
    , LatestMs(NowMs + ClockAheadMs)
{
}

bool LogDateCheck::GoodDateTime(uint8_t& Year, uint8_t& Month, uint8_t& Day, uint8_t& Hour, uint8_t& Minute,
                                uint8_t& Second, QDateTime& DateTime)
{
    const QDateTime t = DeviceDateTime(Year, Month, Day, Hour, Minute, Second);
    if (!t.isValid()) {
        DateTime = InvalidDateResult();
        return false;
    }
    // Cleared only once the date is real, so an invalid date leaves the flag as the previous call
    // set it.
    AutoAdjustDateTime = false;
    const qint64 tMs = t.toMSecsSinceEpoch();
    qint64 dMs = tMs;
    if (tMs > LatestMs) {
        if (IsMarch2060Fault(t.date())) {
            Date7168Bug = true;
            DateTime = t;
            return false;
        }
        while (dMs > LatestMs)
            dMs -= WeekRollOverMs;
    } else if (tMs <= EarliestMs) {
        // A date one period and one day before now moves up once, to one day before now.
        while (dMs < EarliestMs)
            dMs += WeekRollOverMs;
    }
    if (dMs != tMs) {
        if (!(dMs > EarliestMs && dMs <= LatestMs)) {
            DateTime = t;
            return false;
        }
        const QDateTime d = QDateTime::fromMSecsSinceEpoch(dMs, Qt::UTC);
        BadDate = t;
        GoodDate = d;
        const int year = d.date().year();
        // Keeps two digits, so 2005 is written as 5 and 1998 as 98.
        Year = static_cast<uint8_t>(year >= 2000 ? year - 2000 : year - 1900);
        Month = static_cast<uint8_t>(d.date().month());
        Day = static_cast<uint8_t>(d.date().day());
        AutoAdjustDateTime = true;
        DateTime = d;
        return true;
    }
    DateTime = t;
    return true;
}
