#pragma once

#include "drivelog/ArchivedTrip.h"
#include "records/LogBook.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One named place.
struct PlaceList {
    float lat = 0;
    float lon = 0;
    QString Name; // from the server, empty when none
};

// Two places closer than this are one place.
constexpr float SamePlaceMetres = 75.0f;

// The trips of one listing with the places they start and end at.
struct LogListing {
    bool IsPelkor = false;
    QString Serial; // the device's serial, 16 hexadecimal digits; empty when it could not be read
    QString MapServer; // the vendor's web server, whose map page shows a trip
    QString MapCaFile; // the installation's certificate authority for that server, if its own
    std::vector<LoggerDataStruct> Trips;
    std::vector<LogBook> Records; // Pelkor only: the records as read
    // The distinct places in order of first use.
    std::vector<PlaceList> PlaceListArray;
    // Two entries per trip: the place of its start (2i) and of its end (2i + 1); -1 where the trip
    // starts or ends at a passage point, which is not looked up.
    std::vector<int32_t> IndexArray;
    // When the archive served the listing: every kept trip of the device, one per entry of Trips,
    // with the owner's notes. Empty when the trips are only those on the device.
    std::vector<ArchivedTrip> Archived;

    bool StartsAtPassage(size_t trip) const;
    bool EndsAtPassage(size_t trip) const;
    // Where the trip starts or ends as the grids name it: "Betalstation" at a passage point, else
    // the place's name (empty when it has none).
    QString StartPlaceName(size_t trip) const;
    QString EndPlaceName(size_t trip) const;
    int32_t NumPlaces() const { return static_cast<int32_t>(PlaceListArray.size()); }
};

struct TripPeriod;

// The trips of listing that start in period, with their places (the places list stays whole).
LogListing ListingIn(const LogListing& listing, const TripPeriod& period);

// Fills PlaceListArray and IndexArray from the trips: every start and end that is not a passage
// point becomes the first earlier place closer than 75 m, or a new place.
void GroupPlaces(LogListing& listing);

// The place as the reverse-geocoding method takes it: both coordinates with 5 decimals in the
// user's locale, joined by ";".
QString PlaceQuery(const PlaceList& place, const QLocale& locale = QLocale());

// The place name in a reverse-geocoding answer: its third ";"-separated field, empty when the
// answer has fewer than four fields.
QString PlaceNameFromAnswer(const QString& answer);
