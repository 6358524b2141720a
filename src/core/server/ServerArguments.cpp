#include "server/ServerArguments.h"

#include "common/LocaleFormat.h"

QString DeviceSerialArgument(quint64 serial)
{
    return QStringLiteral("%1").arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

QString CoordinateArgument(double latitude, double longitude, const QLocale& locale)
{
    // The server reads the sign as an ASCII minus whatever the decimal mark.
    return FormatFixed(latitude, 5, locale) + QLatin1Char(';') + FormatFixed(longitude, 5, locale);
}
