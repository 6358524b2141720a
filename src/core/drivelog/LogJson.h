#pragma once

#include "drivelog/DrivingLog.h"
#include "drivelog/LogListing.h"

#include <QJsonObject>

// The listed trips as data for scripts ("list-log --json"): {"serial": the device's 16 hexadecimal
// digits or null, "trips": [...]}, each trip with its
// "travelType" ("auto", "business", "private", "afterTollStation" or "other"), "distanceMetres",
// "start" and "end" (time in ISO 8601 with its offset, "lat", "lon", the "place" name or null and
// whether it is a "tollStation"), "averageSpeedKmh" (null for a trip without duration) and the
// "driver" number (null for none). Trips the archive served also carry their "id", "serial", the
// device's "deviceTravelType" (travelType is then the owner's choice where given), "errand",
// "visited", "note" (null when empty), "odometerStartKm" and "odometerEndKm" (null when unknown).
QJsonObject TripsJson(const LogListing& listing);

// Totals per year: {"years": [{"year", "trips", "businessKm", "privateKm", "otherKm"}]}.
QJsonObject TotalsJson(const std::vector<YearTotals>& totals);
