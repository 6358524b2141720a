#pragma once

#include "drivelog/ArchivedTrip.h"

#include <QDate>

#include <optional>
#include <utility>
#include <vector>

// Fills in what follows from the device's facts and the owner's notes, for trips in time order:
// the travel type (the owner's choice over the device's; a trip that starts at a toll station is
// of the same kind as the one before it) and the odometer readings carried forward from the last
// one the owner entered. Each device is a car of its own.
void CompleteTrips(std::vector<ArchivedTrip>& trips);

// Which trips a listing or an export covers, by their start in local time: a year, a month of a
// year, or a range of days (both ends included). Nothing set covers every trip.
struct TripPeriod {
    std::optional<int> Year;
    std::optional<int> Month; // 1..12, with Year
    QDate From;
    QDate To;

    bool Contains(const QDateTime& start) const;
    // The same as moments: from (included) to (excluded), milliseconds since the epoch. Looking
    // up local time for every trip of a long log is slow; the bounds are found once.
    std::pair<qint64, qint64> Moments() const;
};

std::vector<ArchivedTrip> TripsIn(const std::vector<ArchivedTrip>& trips, const TripPeriod& period);

// The kilometres of one year by kind of trip: business, private, and trips of neither kind.
struct YearTotals {
    int Year = 0;
    int Trips = 0;
    double BusinessKm = 0;
    double PrivateKm = 0;
    double OtherKm = 0;
};

// One entry per year with trips, earliest first.
std::vector<YearTotals> TotalsPerYear(const std::vector<ArchivedTrip>& trips);
