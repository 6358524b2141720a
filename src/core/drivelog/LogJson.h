#pragma once

#include "drivelog/LogListing.h"

#include <QJsonObject>

// The listed trips as data for scripts ("list-log --json"): {"trips": [...]}, each trip with its
// "travelType" ("auto", "business", "private", "afterTollStation" or "other"), "distanceMetres",
// "start" and "end" (time in ISO 8601 with its offset, "lat", "lon", the "place" name or null and
// whether it is a "tollStation"), "averageSpeedKmh" (null for a trip without duration) and the
// "driver" number (null for none).
QJsonObject TripsJson(const LogListing& listing);
