#pragma once

// Plausibility of a position: real numbers, latitude within ±90 and longitude within ±180, and
// not within one degree of (0, 0) in both at once, which is what an unset receiver reports.
bool GoodLatLon(float lat, float lon);

// Great-circle distance in metres (haversine on a sphere), computed in single precision as the
// devices do.
float CalcDistance(float lat1, float lon1, float lat2, float lon2);
