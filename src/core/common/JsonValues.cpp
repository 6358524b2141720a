/*
 * Converts serials, moments, wall-clock times and rounded numbers into the JSON values the program
 * writes; an invalid time becomes JSON null.
 */
#include "common/JsonValues.h"

#include "common/DeviceSerial.h"

#include <cmath>

QString SerialJson(uint64_t serial)
{
    // The same 16 upper-case hex digits as DeviceSerial::Hex, so JSON matches file names.
    return DeviceSerial(serial).Hex();
}

QJsonValue MomentJson(const QDateTime& moment)
{
    if (!moment.isValid())
        return QJsonValue();
    // Converting to its own current offset makes the ISO text carry that offset, for example
    // "+02:00".
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonValue WallClockJson(const QDateTime& wallClock)
{
    if (!wallClock.isValid())
        return QJsonValue();
    // No offset is written; the time is as the clock shows it.
    return wallClock.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QJsonValue RoundedJson(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // For example 3.14159 with 2 decimals gives 314.159, rounded to 314, then 3.14.
    return std::round(value * scale) / scale;
}
