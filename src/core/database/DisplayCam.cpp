/*
 * Formats a position as one text line; both record forms go through Line, so a stored FileRecord
 * and a device KameraPos print alike, except that the FileRecord's Pic32 coordinates are decoded
 * first.
 */
#include "database/DisplayCam.h"

#include "database/Bearing.h"
#include "database/Countries.h"
#include "common/LocaleFormat.h"

namespace {
QString Line(float lat, float lon, unsigned speed, uint8_t bearing, const QLocale& locale)
{
    return QStringLiteral("Lat: ") + FormatCoordinate(lat, locale) + QStringLiteral(" Lon: ")
           + FormatCoordinate(lon, locale) + QStringLiteral(" hastighet: ") + QString::number(speed)
           + QStringLiteral(" riktning: ") + BearingBitsToName(bearing) + QStringLiteral(" Landkod: ")
           + GetCountry(lat, lon);
}
} // namespace

QString DisplayCam(const FileRecord& CamPos, const QLocale& locale)
{
    return Line(Pic32ToFloat(CamPos.Latitude), Pic32ToFloat(CamPos.Longitude), CamPos.SpeedLimit,
                CamPos.Bearing, locale);
}

QString DisplayCam(const KameraPos& CamPos, const QLocale& locale)
{
    return Line(CamPos.lat, CamPos.lon, CamPos.Speed, CamPos.flags, locale);
}
