#include "server/ServerArguments.h"

QString DeviceSerialArgument(quint64 serial)
{
    return QStringLiteral("%1").arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

QString CoordinateArgument(double latitude, double longitude, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(latitude, 'f', 5) + QLatin1Char(';') + plain.toString(longitude, 'f', 5);
}
