#pragma once

#include "database/CountryPolygons.h"

#include <QString>

#include <span>

// One step of the even-odd ray test: whether the ray from the point towards growing longitude
// crosses the edge from point J to point I. An edge counts when the latitude lies in its
// half-open latitude range, so a ray through a vertex crosses exactly one of the two edges there.
inline bool RayCrossesEdge(float Lat, float Lon, float latI, float lonI, float latJ, float lonJ)
{
    if (!((Lat >= latI && Lat < latJ) || (Lat >= latJ && Lat < latI)))
        return false;
    const float edgeLon = lonI + (Lat - latI) * (lonJ - lonI) / (latJ - latI);
    return edgeLon > Lon;
}

// Even-odd ray test of a point against a closed outline given as latitudes and longitudes.
bool PointInPoly(float Lat, float Lon, std::span<const float> LatArray, std::span<const float> LonArray);

// Code of the first of the thirteen built-in countries ("se", "ax", "dk", "fi", "no", "ae", "de",
// "br", "ee", "lv", "lt", "fo", "is") that contains the point, in that order; empty when none
// does. "se" comes first, so a point in both Sweden and Åland is "se". The outlines are indexed
// once (database/CountryIndex.h), on first use.
QString GetCountry(float lat, float lon);
