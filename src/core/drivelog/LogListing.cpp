/*
 * Answers place questions about a LogListing's trips and builds its place data. GroupPlaces fills
 * PlaceListArray and IndexArray from the trip coordinates. ListingIn copies a listing cut to a
 * period and keeps IndexArray paired with the kept trips. The name lookups read those two arrays,
 * and PlaceQuery and PlaceNameFromAnswer frame a reverse-geocoding exchange for one place.
 */
#include "drivelog/LogListing.h"

#include "common/PlainText.h"

#include "drivelog/DrivingLog.h"
#include "drivelog/PlaceIndex.h"
#include "common/LocaleFormat.h"

bool LogListing::StartsAtPassage(size_t trip) const
{
    return Trips[trip].TravelType == LogTravel::FromPassage;
}

bool LogListing::EndsAtPassage(size_t trip) const
{
    // A trip ends at a passage exactly when the next trip starts from one, so the last trip never
    // does.
    return trip + 1 < Trips.size() && StartsAtPassage(trip + 1);
}

namespace {

QString PlaceName(const LogListing& listing, size_t entry)
{
    // An out-of-range entry and -1 both give an empty name.
    const int32_t place = entry < listing.IndexArray.size() ? listing.IndexArray[entry] : -1;
    return place >= 0 && place < listing.NumPlaces() ? listing.PlaceListArray[size_t(place)].Name : QString();
}

const QString TollStation = QStringLiteral("Betalstation");

} // namespace

QString LogListing::StartPlaceName(size_t trip) const
{
    return StartsAtPassage(trip) ? TollStation : PlaceName(*this, 2 * trip);
}

QString LogListing::EndPlaceName(size_t trip) const
{
    return EndsAtPassage(trip) ? TollStation : PlaceName(*this, 2 * trip + 1);
}

LogListing ListingIn(const LogListing& listing, const TripPeriod& period)
{
    LogListing chosen = listing;
    chosen.Trips.clear();
    chosen.Archived.clear();
    chosen.IndexArray.clear();
    const bool archived = listing.Archived.size() == listing.Trips.size();
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        if (!period.Contains(listing.Trips[i].StartTid))
            continue;
        chosen.Trips.push_back(listing.Trips[i]);
        if (archived)
            chosen.Archived.push_back(listing.Archived[i]);
        // Trip j of the copy gets entries 2j and 2j+1, taken from the original trip's pair, or -1
        // where the original array ends.
        for (size_t end : {2 * i, 2 * i + 1})
            chosen.IndexArray.push_back(end < listing.IndexArray.size() ? listing.IndexArray[end] : -1);
    }
    return chosen;
}

void GroupPlaces(LogListing& listing)
{
    listing.PlaceListArray.clear();
    // Every entry starts at -1, so passage ends, which are skipped below, keep -1.
    listing.IndexArray.assign(2 * listing.Trips.size(), -1);
    PlaceIndex index;
    const auto placeOf = [&](float lat, float lon) {
        int32_t found = index.FirstWithin(lat, lon, SamePlaceMetres);
        if (found < 0) {
            // The index and PlaceListArray grow together, so the index's point number equals the
            // place's position.
            found = index.Size();
            index.Add(lat, lon);
            listing.PlaceListArray.push_back({lat, lon, QString()});
        }
        return found;
    };
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        if (!listing.StartsAtPassage(i))
            listing.IndexArray[2 * i] = placeOf(trip.StartLat, trip.StartLon);
        if (!listing.EndsAtPassage(i))
            listing.IndexArray[2 * i + 1] = placeOf(trip.SlutLat, trip.SlutLon);
    }
}

QString PlaceQuery(const PlaceList& place, const QLocale& locale)
{
    return FormatFixed(place.lat, 5, locale) + QLatin1Char(';') + FormatFixed(place.lon, 5, locale);
}

QString PlaceNameFromAnswer(const QString& answer)
{
    // For example, "a;b;Name ;d" gives "Name", and an answer with three fields gives an empty
    // name.
    const QStringList fields = answer.split(QLatin1Char(';'));
    // The name goes on into tables, the clipboard and a terminal: nothing in it may act there.
    return fields.size() >= 4 ? PlainText(fields[2]).trimmed() : QString();
}
