#pragma once

#include "drivelog/ArchivedTrip.h"
#include "drivelog/DrivingLog.h"
#include "drivelog/LogListing.h"
#include "store/LocalStore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <span>
#include <vector>

// What one listing added to the archive.
struct ArchiveMerge {
    int AddedRecords = 0; // records (Vigilnav: trips) the archive did not have
    int Trips = 0;        // the device's trips in the archive afterwards
};

// Every drive log ever listed, kept in the local store: the device's records merged listing after
// listing (a record already kept is not added again, whatever the device has since deleted or
// written over), the trips rebuilt from them with the device's own trip rules, and the owner's
// notes on each trip. The archive belongs to the thread whose store it uses.
class DriveLogArchive {
public:
    // The archive's tables, from their first version on.
    static const StoreSchema& Schema();

    // Brings the store's drive-log tables up to date; false with a Swedish reason.
    DriveLogArchive(LocalStore& store);
    bool Ready(QString& error);

    // A Pelkor's records as read, in one transaction: the stored ones are merged by their content
    // (position, time, meter, kind), the last (the device's present state) is kept apart as the
    // end of the trip in progress, and the device's trips are rebuilt from all its records in time
    // order. stop is asked between records: when it says so, nothing is written.
    bool MergePelkor(const QString& serial, std::span<const LogBook> records, ArchiveMerge& merged, QString& error,
                     const std::function<bool()>& stop = {});
    // A Vigilnav's trips (each record is one trip), merged by their start; a trip already kept
    // takes the newer end (the trip in progress grows).
    bool MergeVigilnav(const QString& serial, std::span<const LoggerDataStruct> trips, ArchiveMerge& merged,
                       QString& error, const std::function<bool()>& stop = {});

    // Every kept trip of every device (or of one, by serial), in time order, completed.
    bool Trips(std::vector<ArchivedTrip>& trips, QString& error, const QString& serial = {});
    // The kept trips that start in period as a listing (every device's, in time order), their
    // places grouped and named as far as the archive knows the names.
    bool Listing(const TripPeriod& period, LogListing& listing, QString& error);
    // Replaces the owner's notes on trip id; false when there is no such trip.
    bool SaveNotes(qint64 id, const TripNotes& notes, QString& error);

    // Place names the server gave before: each place within 75 m of a named one gets its name.
    bool NameKnownPlaces(std::vector<PlaceList>& places, QString& error);
    // Keeps the named places for the next listing.
    bool KeepPlaceNames(const std::vector<PlaceList>& places, QString& error);

private:
    bool DeviceId(const QString& serial, const QString& family, qint64& id, QString& error);
    bool RebuildPelkorTrips(qint64 device, const std::function<bool()>& stop, int& trips, QString& error);
    bool SaveTrips(qint64 device, std::span<const LoggerDataStruct> trips, bool dropUnseen, QString& error);
    int CountTrips(qint64 device);

    LocalStore& Store;
};
