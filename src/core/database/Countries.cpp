/*
 * Even-odd point-in-polygon test and the country lookup, whose banded index is built once, on the
 * first call.
 */
#include "database/Countries.h"

#include "database/CountryIndex.h"

#include <algorithm>

bool PointInPoly(float Lat, float Lon, std::span<const float> LatArray, std::span<const float> LonArray)
{
    // Points beyond the shorter array are ignored; with no points the loop never runs and the
    // point is outside.
    const std::size_t n = std::min(LatArray.size(), LonArray.size());
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        if (RayCrossesEdge(Lat, Lon, LatArray[i], LonArray[i], LatArray[j], LonArray[j]))
            inside = !inside;
    }
    return inside;
}

QString GetCountry(float lat, float lon)
{
    static const CountryIndex index(CountryPolygons());
    return index.Find(lat, lon);
}
