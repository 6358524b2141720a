#include "cameras/MapPage.h"

QString MapPageUrl(const QString& webServer, float lat, float lon, int heading)
{
    // QString::number never uses the locale, so a Swedish decimal comma cannot reach the address.
    return webServer + QStringLiteral("map.htm?lat=%1&lng=%2&h=%3")
                           .arg(QString::number(lat, 'f', 5), QString::number(lon, 'f', 5), QString::number(heading));
}
