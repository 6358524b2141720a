#pragma once

#include "database/CountryPolygons.h"

#include <QString>

#include <span>

// Even-odd ray test of a point against a closed outline given as latitudes and longitudes.
bool PointInPoly(float Lat, float Lon, std::span<const float> LatArray, std::span<const float> LonArray);

// Code of the first outline that contains the point, in the order given; empty when none does.
QString GetCountry(float lat, float lon, std::span<const CountryPolygon> polygons);
// The same over the thirteen built-in countries ("se", "ax", "dk", "fi", "no", "ae", "de", "br",
// "ee", "lv", "lt", "fo", "is"); "se" comes first, so a point in both Sweden and Åland is "se".
QString GetCountry(float lat, float lon);
