#include "database/Countries.h"

#include <algorithm>

bool PointInPoly(float Lat, float Lon, std::span<const float> LatArray, std::span<const float> LonArray)
{
    const std::size_t n = std::min(LatArray.size(), LonArray.size());
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float latI = LatArray[i], latJ = LatArray[j];
        if ((Lat >= latI && Lat < latJ) || (Lat >= latJ && Lat < latI)) {
            const float edgeLon = LonArray[i] + (Lat - latI) * (LonArray[j] - LonArray[i]) / (latJ - latI);
            if (edgeLon > Lon)
                inside = !inside;
        }
    }
    return inside;
}

QString GetCountry(float lat, float lon, std::span<const CountryPolygon> polygons)
{
    for (const CountryPolygon& p : polygons) {
        if (lat < p.MinLat || lat > p.MaxLat || lon < p.MinLon || lon > p.MaxLon)
            continue;
        if (PointInPoly(lat, lon, p.Lat, p.Lon))
            return QString::fromLatin1(p.Code);
    }
    return {};
}

QString GetCountry(float lat, float lon)
{
    return GetCountry(lat, lon, CountryPolygons());
}
