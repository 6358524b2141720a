#pragma once

#include "drivelog/LogListing.h"

#include <vector>

// Three trips of 1.5 km in Göteborg on a June morning, an hour apart, each starting where the one
// before ended: a small drive log for the drive-log window.
inline std::vector<LoggerDataStruct> MorningTrips()
{
    std::vector<LoggerDataStruct> trips;
    const QDateTime morning(QDate(2026, 6, 10), QTime(7, 0));
    for (int i = 0; i < 3; ++i) {
        LoggerDataStruct trip;
        trip.StartLat = 57.70f + 0.01f * float(i);
        trip.StartLon = 11.97f;
        trip.SlutLat = 57.70f + 0.01f * float(i + 1);
        trip.SlutLon = 11.97f;
        trip.StartTid = morning.addSecs(3600 * i);
        trip.SlutTid = morning.addSecs(3600 * i + 900);
        trip.Distance = 1500.0f;
        trips.push_back(trip);
    }
    return trips;
}
