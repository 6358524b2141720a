#include "device/IdentityLine.h"

#include "device/VigilnavPelkor.h"

QString SerialText(uint64_t serial, bool isVigilnav)
{
    if (isVigilnav)
        return QString::number(serial);
    return QStringLiteral("0x") + QStringLiteral("%1").arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

QString IdentityLine(const TVigilPelkor& device, const QString& serialText)
{
    return device.UnitNameString + QLatin1Char(' ') + device.UnitVersionString + QStringLiteral(", ")
        + device.MemoryTypeString + QStringLiteral(", ID: ") + serialText;
}
