#include "drivelog/DrivingLog.h"

#include <map>

namespace {

struct CarState {
    uint8_t DeviceType = LogTravel::Auto;
    uint8_t Type = LogTravel::Auto;
    std::optional<double> OdometerKm;
};

} // namespace

void CompleteTrips(std::vector<ArchivedTrip>& trips)
{
    std::map<QString, CarState> cars;
    for (ArchivedTrip& trip : trips) {
        CarState& car = cars[trip.Serial];
        const bool afterTollStation = trip.Trip.TravelType == LogTravel::FromPassage;
        trip.DeviceTravelType = afterTollStation ? car.DeviceType : trip.Trip.TravelType;
        trip.TravelType = trip.Notes.TravelType.value_or(afterTollStation ? car.Type : trip.DeviceTravelType);
        car.DeviceType = trip.DeviceTravelType;
        car.Type = trip.TravelType;

        trip.OdometerStartKm = trip.Notes.OdometerStartKm ? trip.Notes.OdometerStartKm : car.OdometerKm;
        if (trip.Notes.OdometerEndKm)
            trip.OdometerEndKm = trip.Notes.OdometerEndKm;
        else if (trip.OdometerStartKm)
            trip.OdometerEndKm = *trip.OdometerStartKm + double(trip.Trip.Distance) / 1000.0;
        else
            trip.OdometerEndKm.reset();
        car.OdometerKm = trip.OdometerEndKm;
    }
}

bool TripPeriod::Contains(const QDateTime& start) const
{
    const QDate day = start.toLocalTime().date();
    if (Year && day.year() != *Year)
        return false;
    if (Month && day.month() != *Month)
        return false;
    if (From.isValid() && day < From)
        return false;
    return !To.isValid() || day <= To;
}

std::vector<ArchivedTrip> TripsIn(const std::vector<ArchivedTrip>& trips, const TripPeriod& period)
{
    std::vector<ArchivedTrip> chosen;
    for (const ArchivedTrip& trip : trips)
        if (period.Contains(trip.Trip.StartTid))
            chosen.push_back(trip);
    return chosen;
}

std::vector<YearTotals> TotalsPerYear(const std::vector<ArchivedTrip>& trips)
{
    std::map<int, YearTotals> years;
    for (const ArchivedTrip& trip : trips) {
        const int year = trip.Trip.StartTid.toLocalTime().date().year();
        YearTotals& totals = years[year];
        totals.Year = year;
        ++totals.Trips;
        const double km = double(trip.Trip.Distance) / 1000.0;
        if (trip.TravelType == LogTravel::Business)
            totals.BusinessKm += km;
        else if (trip.TravelType == LogTravel::Private)
            totals.PrivateKm += km;
        else
            totals.OtherKm += km;
    }
    std::vector<YearTotals> list;
    for (const auto& [year, totals] : years)
        list.push_back(totals);
    return list;
}
