/*
 * Derives values and selections for archived trips. CompleteTrips walks trips in the given order,
 * carrying travel type and odometer state per serial. TripPeriod turns a year, a month or a day
 * range into millisecond bounds in local time, which TripsIn filters by. TotalsPerYear sums
 * kilometres per local calendar year and travel type, with LocalYears caching each year's bounds.
 */
#include "drivelog/DrivingLog.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {

qint64 LocalMidnight(const QDate& day)
{
    // Midnight of the day in local time, as milliseconds since the epoch.
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

// The local calendar year of moments, its bounds found once for all the moments inside it.
class LocalYears {
public:
    int YearOf(const QDateTime& moment)
    {
        const qint64 at = moment.toMSecsSinceEpoch();
        // Bounds start as [0, 0), which no moment falls inside, so the first call always computes.
        // Later calls recompute only when a moment leaves the cached year.
        if (at < From || at >= To) {
            Year = moment.toLocalTime().date().year();
            From = LocalMidnight(QDate(Year, 1, 1));
            To = LocalMidnight(QDate(Year + 1, 1, 1));
        }
        return Year;
    }

private:
    int Year = 0;
    qint64 From = 0;
    qint64 To = 0;
};

struct CarState {
    uint8_t DeviceType = LogTravel::Auto;
    uint8_t Type = LogTravel::Auto;
    std::optional<double> OdometerKm;
};

} // namespace

void CompleteTrips(std::vector<ArchivedTrip>& trips)
{
    // State per serial. The first trip of a device starts from Auto types and no odometer reading.
    std::map<QString, CarState> cars;
    for (ArchivedTrip& trip : trips) {
        CarState& car = cars[trip.Serial];
        // A trip starting at a passage inherits both the device type and the final type of the
        // same device's previous trip. The owner's note still wins over the final type.
        const bool afterTollStation = trip.Trip.TravelType == LogTravel::FromPassage;
        trip.DeviceTravelType = afterTollStation ? car.DeviceType : trip.Trip.TravelType;
        trip.TravelType = trip.Notes.TravelType.value_or(afterTollStation ? car.Type : trip.DeviceTravelType);
        car.DeviceType = trip.DeviceTravelType;
        car.Type = trip.TravelType;

        // Example: previous end 1000.0 km, distance 12500 m, no notes gives start 1000.0 and end
        // 1012.5. Without any earlier reading, both stay empty until a note supplies one.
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

std::pair<qint64, qint64> TripPeriod::Moments() const
{
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 to = std::numeric_limits<qint64>::max();
    // Each set bound can only narrow the range.
    const auto narrow = [&](const QDate& first, const QDate& afterLast) {
        from = std::max(from, LocalMidnight(first));
        to = std::min(to, LocalMidnight(afterLast));
    };
    if (Year && Month)
        narrow(QDate(*Year, *Month, 1), QDate(*Year, *Month, 1).addMonths(1));
    else if (Year)
        narrow(QDate(*Year, 1, 1), QDate(*Year + 1, 1, 1));
    if (From.isValid())
        narrow(From, QDate(9999, 1, 1));
    if (To.isValid())
        narrow(QDate(1, 1, 1), To.addDays(1));
    return {from, to};
}

bool TripPeriod::Contains(const QDateTime& start) const
{
    // Moments is recomputed on every call; TripsIn computes it once for the whole list.
    const auto [from, to] = Moments();
    const qint64 at = start.toMSecsSinceEpoch();
    return at >= from && at < to;
}

std::vector<ArchivedTrip> TripsIn(const std::vector<ArchivedTrip>& trips, const TripPeriod& period)
{
    const auto [from, to] = period.Moments();
    std::vector<ArchivedTrip> chosen;
    chosen.reserve(trips.size());
    for (const ArchivedTrip& trip : trips) {
        const qint64 at = trip.Trip.StartTid.toMSecsSinceEpoch();
        if (at >= from && at < to)
            chosen.push_back(trip);
    }
    return chosen;
}

std::vector<YearTotals> TotalsPerYear(const std::vector<ArchivedTrip>& trips)
{
    // std::map keeps the years in ascending order for the result.
    std::map<int, YearTotals> years;
    LocalYears local;
    for (const ArchivedTrip& trip : trips) {
        const int year = local.YearOf(trip.Trip.StartTid);
        YearTotals& totals = years[year];
        totals.Year = year;
        ++totals.Trips;
        const double km = double(trip.Trip.Distance) / 1000.0;
        // Uses the completed TravelType, so the trips must have been through CompleteTrips. Any
        // other type counts as OtherKm.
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
