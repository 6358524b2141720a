// The drive-log listing and the place names the vendor's reverse geocoding gives for it: trips of
// any coordinates and times are grouped into places, each place is asked for as the service takes
// it, the service's answers (any bytes) become names, and the trip table, the clipboard text, the
// CSV file and the map addresses are made from them. Every trip end must name a place that exists.

#include "FuzzBytes.h"

#include "drivelog/LogCsv.h"
#include "drivelog/LogListing.h"
#include "drivelog/LogTable.h"
#include "server/RestEnvelope.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in(data, size);
    LogListing listing;
    listing.IsPelkor = in.Flag();
    listing.MapServer = QStringLiteral("https://vendor.example/");
    const int trips = in.Take<uint8_t>() % 48;
    for (int i = 0; i < trips; ++i) {
        LoggerDataStruct trip;
        trip.StartLat = in.Take<float>();
        trip.StartLon = in.Take<float>();
        trip.SlutLat = in.Take<float>();
        trip.SlutLon = in.Take<float>();
        trip.Distance = in.Take<float>();
        trip.StartTid = QDateTime::fromSecsSinceEpoch(in.Take<int32_t>(), Qt::UTC);
        trip.SlutTid = QDateTime::fromSecsSinceEpoch(in.Take<int32_t>(), Qt::UTC);
        trip.TravelType = in.Take<uint8_t>();
        trip.KnappPunkt = in.Flag();
        trip.UserID = in.Take<uint8_t>();
        listing.Trips.push_back(trip);
    }
    GroupPlaces(listing);
    if (listing.IndexArray.size() != 2 * listing.Trips.size())
        std::abort();
    for (const int32_t place : listing.IndexArray)
        if (place < -1 || place >= listing.NumPlaces())
            std::abort();

    for (PlaceList& place : listing.PlaceListArray) {
        (void)PlaceQuery(place);
        const QByteArray answer = in.Piece('\n');
        try {
            place.Name = PlaceNameFromAnswer(RestEnvelope::ToText(RestEnvelope::Result(answer, QStringLiteral("ReverseGeo")),
                                                                  QStringLiteral("ReverseGeo")));
        } catch (const ERestAnswerError&) {
            place.Name = PlaceNameFromAnswer(QString::fromUtf8(answer));
        }
    }

    const LogTable table = TripTable(listing);
    if (table.Rows.size() != listing.Trips.size())
        std::abort();
    (void)TripsClipboardText(table);
    (void)TripsCsv(listing);
    for (const LoggerDataStruct& trip : listing.Trips)
        (void)TripMapUrl(listing.MapServer, trip);
    return 0;
}
