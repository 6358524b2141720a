#include "common/JsonValues.h"

#include <cmath>

QString SerialJson(uint64_t serial)
{
    return QStringLiteral("%1").arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

QJsonValue MomentJson(const QDateTime& moment)
{
    if (!moment.isValid())
        return QJsonValue();
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonValue RoundedJson(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
