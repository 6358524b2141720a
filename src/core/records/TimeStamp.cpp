/*
 * Converts between the packed TimeStamp of position records and QDateTime in local time, with
 * LocalDateTime handling wall-clock times skipped by a daylight-saving change.
 */
#include "records/TimeStamp.h"

QDateTime LocalDateTime(const QDate& date, const QTime& time)
{
    const QDateTime local(date, time);
    // An invalid date or time is returned as the invalid result; only a valid pair that still
    // gives no moment is treated as a gap.
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // In a gap: the offset of the same clock time a day earlier is the one before the change.
    const int before = QDateTime(date.addDays(-1), time).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, before).toLocalTime();
}

TimeStamp DateTimeToTimeStamp(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Fields are taken as dt shows them, with no conversion to local time; 300 ms is stored as 44.
    return TimeStamp{static_cast<uint16_t>(d.year()), static_cast<uint8_t>(d.month()),
                     static_cast<uint8_t>(d.day()), static_cast<uint8_t>(t.hour()),
                     static_cast<uint8_t>(t.minute()), static_cast<uint8_t>(t.second()),
                     static_cast<uint8_t>(t.msec() % 256)};
}

QDateTime TimeStampToDateTime(const TimeStamp& ts)
{
    const QDate date(ts.Year, ts.Month, ts.Day);
    // Sec100 is passed as milliseconds and any byte value is a valid count, so only the other
    // fields can make this invalid.
    const QTime time(ts.Hour, ts.Min, ts.Sec, ts.Sec100);
    if (!date.isValid() || !time.isValid()) {
        throw TimeStampError(QStringLiteral("Ogiltig tidsstämpel: %1-%2-%3 %4:%5:%6.%7")
                                 .arg(ts.Year, 4, 10, QLatin1Char('0'))
                                 .arg(ts.Month, 2, 10, QLatin1Char('0'))
                                 .arg(ts.Day, 2, 10, QLatin1Char('0'))
                                 .arg(ts.Hour, 2, 10, QLatin1Char('0'))
                                 .arg(ts.Min, 2, 10, QLatin1Char('0'))
                                 .arg(ts.Sec, 2, 10, QLatin1Char('0'))
                                 .arg(ts.Sec100, 3, 10, QLatin1Char('0'))
                                 .toStdString());
    }
    return LocalDateTime(date, time);
}
