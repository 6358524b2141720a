#include "drivelog/LogJson.h"

#include "common/JsonValues.h"

#include <QJsonArray>

namespace {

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
    const int32_t place = listing.IndexArray[entry];
    const bool named = !tollStation && place >= 0 && place < listing.NumPlaces() &&
                       !listing.PlaceListArray[size_t(place)].Name.isEmpty();
    return {{QStringLiteral("time"), MomentJson(time.toLocalTime())},
            {QStringLiteral("lat"), RoundedJson(lat, 5)},
            {QStringLiteral("lon"), RoundedJson(lon, 5)},
            {QStringLiteral("place"), named ? QJsonValue(listing.PlaceListArray[size_t(place)].Name) : QJsonValue()},
            {QStringLiteral("tollStation"), tollStation}};
}

} // namespace

QJsonObject TripsJson(const LogListing& listing)
{
    QJsonArray trips;
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        const qint64 ms = trip.StartTid.msecsTo(trip.SlutTid);
        trips.append(QJsonObject{
            {QStringLiteral("travelType"), TravelType(trip.TravelType)},
            {QStringLiteral("distanceMetres"), RoundedJson(trip.Distance, 1)},
            {QStringLiteral("start"), End(listing, 2 * i, listing.StartsAtPassage(i), trip.StartTid, trip.StartLat, trip.StartLon)},
            {QStringLiteral("end"), End(listing, 2 * i + 1, listing.EndsAtPassage(i), trip.SlutTid, trip.SlutLat, trip.SlutLon)},
            {QStringLiteral("averageSpeedKmh"), ms > 0 ? RoundedJson(trip.Distance / 1000.0 / (double(ms) / 3600000.0), 2) : QJsonValue()},
            {QStringLiteral("driver"), trip.UserID != 0 ? QJsonValue(qint64(trip.UserID)) : QJsonValue()},
        });
    }
    return {{QStringLiteral("trips"), trips}};
}
