/*
 * Joins a device's name, version, memory type and the given identifier text into one line, such as
 * "Pelkor 1.8, 64Mbit, ID: " followed by serialText.
 */
#include "device/IdentityLine.h"

#include "device/DeviceIdentity.h"

QString IdentityLine(const DeviceIdentity& device, const QString& serialText)
{
    return device.UnitNameString + QLatin1Char(' ') + device.UnitVersionString + QStringLiteral(", ")
        + device.MemoryTypeString + QStringLiteral(", ID: ") + serialText;
}
