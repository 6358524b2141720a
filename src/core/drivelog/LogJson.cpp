/*
 * Turns a LogListing and yearly totals into QJsonObjects for script output. TripsJson walks the
 * trips in order and builds each trip's start and end from the place entries at 2i and 2i+1. When
 * the archive list matches the trips one to one, it lays the owner's notes over that same object.
 */
#include "drivelog/LogJson.h"

#include "common/JsonValues.h"

#include <QJsonArray>

namespace {

// Any code outside the four named kinds, including unknown ones, is reported as "other".
QString TravelType(uint8_t type)
{
    switch (type) {
    case LogTravel::Auto:
        return QStringLiteral("auto");
    case LogTravel::Business:
        return QStringLiteral("business");
    case LogTravel::Private:
        return QStringLiteral("private");
    case LogTravel::FromPassage:
        return QStringLiteral("afterTollStation");
    default:
        return QStringLiteral("other");
    }
}

QJsonObject End(const LogListing& listing, size_t entry, bool tollStation, const QDateTime& time, float lat, float lon)
{
    // IndexArray must hold two entries per trip, as GroupPlaces and ListingIn leave it. A
    // toll-station end, a negative or out-of-range index, or an unnamed place gives a null place.
    const int32_t place = listing.IndexArray[entry];
    const bool named = !tollStation && place >= 0 && place < listing.NumPlaces() &&
                       !listing.PlaceListArray[size_t(place)].Name.isEmpty();
    // Converted to local time so that the ISO text carries the computer's offset.
    return {{QStringLiteral("time"), MomentJson(time.toLocalTime())},
            {QStringLiteral("lat"), RoundedJson(lat, 5)},
            {QStringLiteral("lon"), RoundedJson(lon, 5)},
            {QStringLiteral("place"), named ? QJsonValue(listing.PlaceListArray[size_t(place)].Name) : QJsonValue()},
            {QStringLiteral("tollStation"), tollStation}};
}

QJsonValue TextOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonValue KmOrNull(const std::optional<double>& km)
{
    return km ? RoundedJson(*km, 1) : QJsonValue();
}

void AddNotes(QJsonObject& json, const ArchivedTrip& kept)
{
    json.insert(QStringLiteral("id"), kept.Id);
    json.insert(QStringLiteral("serial"), kept.Serial);
    // Inserting under an existing key replaces it, so travelType becomes the archived choice
    // rather than the device's.
    json.insert(QStringLiteral("travelType"), TravelType(kept.TravelType));
    json.insert(QStringLiteral("deviceTravelType"), TravelType(kept.DeviceTravelType));
    json.insert(QStringLiteral("errand"), TextOrNull(kept.Notes.Errand));
    json.insert(QStringLiteral("visited"), TextOrNull(kept.Notes.Visited));
    json.insert(QStringLiteral("note"), TextOrNull(kept.Notes.Note));
    json.insert(QStringLiteral("odometerStartKm"), KmOrNull(kept.OdometerStartKm));
    json.insert(QStringLiteral("odometerEndKm"), KmOrNull(kept.OdometerEndKm));
}

} // namespace

QJsonObject TripsJson(const LogListing& listing)
{
    const bool archived = listing.Archived.size() == listing.Trips.size();
    QJsonArray trips;
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        // This is the duration of the trip. Speed is km over hours: 12 000 m in 1 800 000 ms gives
        // 12 / 0.5 = 24 km/h. A zero or negative duration gives null.
        const qint64 ms = trip.StartTid.msecsTo(trip.SlutTid);
        QJsonObject json{
            {QStringLiteral("travelType"), TravelType(trip.TravelType)},
            {QStringLiteral("distanceMetres"), RoundedJson(trip.Distance, 1)},
            {QStringLiteral("start"), End(listing, 2 * i, listing.StartsAtPassage(i), trip.StartTid, trip.StartLat, trip.StartLon)},
            {QStringLiteral("end"), End(listing, 2 * i + 1, listing.EndsAtPassage(i), trip.SlutTid, trip.SlutLat, trip.SlutLon)},
            {QStringLiteral("averageSpeedKmh"), ms > 0 ? RoundedJson(trip.Distance / 1000.0 / (double(ms) / 3600000.0), 2) : QJsonValue()},
            {QStringLiteral("driver"), trip.UserID != 0 ? QJsonValue(qint64(trip.UserID)) : QJsonValue()},
        };
        if (archived && !listing.Archived.empty())
            AddNotes(json, listing.Archived[i]);
        trips.append(json);
    }
    // An unread serial, which is empty, goes out as null.
    return {{QStringLiteral("serial"), TextOrNull(listing.Serial)}, {QStringLiteral("trips"), trips}};
}

QJsonObject TotalsJson(const std::vector<YearTotals>& totals)
{
    QJsonArray years;
    // Each year's kilometres are rounded to two decimals, and the years keep the order of the
    // vector.
    for (const YearTotals& year : totals)
        years.append(QJsonObject{{QStringLiteral("year"), year.Year},
                                 {QStringLiteral("trips"), year.Trips},
                                 {QStringLiteral("businessKm"), RoundedJson(year.BusinessKm, 2)},
                                 {QStringLiteral("privateKm"), RoundedJson(year.PrivateKm, 2)},
                                 {QStringLiteral("otherKm"), RoundedJson(year.OtherKm, 2)}});
    return {{QStringLiteral("years"), years}};
}
