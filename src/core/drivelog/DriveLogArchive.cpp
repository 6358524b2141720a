/*
 * Keeps every drive log listed from the devices in tables of a LocalStore: devices by serial,
 * Pelkor records de-duplicated by their raw bytes, trips keyed by device, start moment and
 * sequence, and named places. MergePelkor and MergeVigilnav each run inside Store.InTransaction.
 * Each finds or creates the device row through DeviceId, stores what came in, and writes trips
 * through SaveTrips, which stamps every write with a new generation number. Trips and Listing read
 * trips back in start order and complete them with CompleteTrips. NameKnownPlaces and
 * KeepPlaceNames read and extend the stored place names. Ready opens the store when needed and
 * requires the schema; the other methods query Store.Database() directly and never open it
 * themselves.
 */
#include "drivelog/DriveLogArchive.h"

#include "common/Translated.h"
#include "drivelog/LogDates.h"
#include "drivelog/PlaceIndex.h"
#include "drivelog/TripBuilder.h"
#include "drivelog/DrivingLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace {

// Translation context shared by both messages this file produces.
const char* const ArchiveContext = "DriveLogArchive";

// Failure reason a merge returns through its transaction callback when its stop callback asks to
// end.
QString Stopped()
{
    return Translated(ArchiveContext, QT_TRANSLATE_NOOP("DriveLogArchive", "Avbrutet: arkivet är som före läsningen"));
}

// Runs a prepared query, or says why it failed.
bool Run(QSqlQuery& query, QString& error)
{
    if (query.exec())
        return true;
    // error is written only on failure; on success the caller's text is left as it was.
    error = query.lastError().text();
    return false;
}

// An empty optional binds as a null QVariant, so the column gets SQL NULL; OptionalKm is the
// reverse.
QVariant Optional(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

std::optional<double> OptionalKm(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// The object's raw bytes, sizeof(LogBook) long. This is what UNIQUE (device, record) compares, and
// RebuildPelkorTrips copies it back with memcpy.
QByteArray RecordBytes(const LogBook& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

} // namespace

const StoreSchema& DriveLogArchive::Schema()
{
    // Built once on first call and returned by reference. In log_trips, built holds the generation
    // SaveTrips stamps, and (device, start_ms, seq) is the key its upsert conflicts on.
    static const StoreSchema schema{
        QStringLiteral("drivelog"),
        {{
            QStringLiteral("CREATE TABLE log_devices (id INTEGER PRIMARY KEY, serial TEXT NOT NULL UNIQUE, "
                           "family TEXT NOT NULL, present BLOB)"),
            // A Pelkor's records byte for byte: the same record listed again is the same row.
            QStringLiteral("CREATE TABLE log_records (id INTEGER PRIMARY KEY, "
                           "device INTEGER NOT NULL REFERENCES log_devices (id), at_ms INTEGER NOT NULL, "
                           "record BLOB NOT NULL, UNIQUE (device, record))"),
            QStringLiteral("CREATE INDEX log_records_order ON log_records (device, at_ms, id)"),
            // The trips, rebuilt from the records after each listing (a Vigilnav's as it reports
            // them), with the owner's notes beside the device's facts.
            QStringLiteral("CREATE TABLE log_trips (id INTEGER PRIMARY KEY, "
                           "device INTEGER NOT NULL REFERENCES log_devices (id), start_ms INTEGER NOT NULL, "
                           "seq INTEGER NOT NULL, start_lat REAL NOT NULL, start_lon REAL NOT NULL, "
                           "end_ms INTEGER NOT NULL, end_lat REAL NOT NULL, end_lon REAL NOT NULL, "
                           "metres REAL NOT NULL, travel_type INTEGER NOT NULL, manual INTEGER NOT NULL, "
                           "driver INTEGER NOT NULL, built INTEGER NOT NULL, owner_type INTEGER, "
                           "errand TEXT NOT NULL DEFAULT '', visited TEXT NOT NULL DEFAULT '', "
                           "note TEXT NOT NULL DEFAULT '', odometer_start REAL, odometer_end REAL, "
                           "UNIQUE (device, start_ms, seq))"),
            QStringLiteral("CREATE INDEX log_trips_order ON log_trips (start_ms)"),
            QStringLiteral("CREATE TABLE log_places (id INTEGER PRIMARY KEY, lat REAL NOT NULL, lon REAL NOT NULL, "
                           "name TEXT NOT NULL)"),
        }},
    };
    return schema;
}

// Only a reference is kept, so the store must outlive the archive.
DriveLogArchive::DriveLogArchive(LocalStore& store)
    : Store(store)
{
}

bool DriveLogArchive::Ready(QString& error)
{
    // Short-circuits: Open runs only when the store is closed, and Require only after the store is
    // open; error comes from whichever step failed.
    return (Store.IsOpen() || Store.Open(error)) && Store.Require(Schema(), error);
}

// Inserts the serial if it is new, then reads its id back. An existing serial keeps its id and the
// family it was first given.
bool DriveLogArchive::DeviceId(const QString& serial, const QString& family, qint64& id, QString& error)
{
    QSqlQuery query(Store.Database());
    query.prepare(QStringLiteral("INSERT INTO log_devices (serial, family) VALUES (?, ?) ON CONFLICT (serial) DO NOTHING"));
    query.addBindValue(serial);
    query.addBindValue(family);
    if (!Run(query, error))
        return false;
    // The same query object is reused for the lookup; the insert's results are no longer needed.
    query.prepare(QStringLiteral("SELECT id FROM log_devices WHERE serial = ?"));
    query.addBindValue(serial);
    if (!Run(query, error) || !query.next())
        return false;
    id = query.value(0).toLongLong();
    return true;
}

// Returns 0 both for a device without trips and when the query fails.
int DriveLogArchive::CountTrips(qint64 device)
{
    QSqlQuery query(Store.Database());
    query.prepare(QStringLiteral("SELECT count(*) FROM log_trips WHERE device = ?"));
    query.addBindValue(device);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

bool DriveLogArchive::MergePelkor(const QString& serial, std::span<const LogBook> records, ArchiveMerge& merged,
                                  QString& error, const std::function<bool()>& stop)
{
    // Reset first, so an empty input or a failure reports zero counts.
    merged = {};
    // No records means no transaction and no device row.
    if (records.empty())
        return true;
    return Store.InTransaction(
        [&](QString& why) {
            qint64 device = 0;
            if (!DeviceId(serial, QStringLiteral("Pelkor"), device, why))
                return false;
            QSqlQuery insert(Store.Database());
            insert.prepare(QStringLiteral("INSERT INTO log_records (device, at_ms, record) VALUES (?, ?, ?) "
                                          "ON CONFLICT (device, record) DO NOTHING"));
            LogDateCheck dates(QDateTime::currentDateTimeUtc());
            // All records except the last are merged; the last is the present state. Example: 5
            // records give 4 insert candidates, and record 5 goes to log_devices.present.
            for (const LogBook& record : records.first(records.size() - 1)) {
                // Asked once before each record, so a long read can end between any two inserts.
                if (stop && stop()) {
                    why = Stopped();
                    return false;
                }
                // A record without a real time has no place in the history.
                DATETIME t = record.Time;
                QDateTime at;
                // A record whose time GoodDateTime rejects is skipped and not counted; on success,
                // at holds the moment that orders the record.
                if (!dates.GoodDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, at))
                    continue;
                insert.addBindValue(device);
                insert.addBindValue(at.toMSecsSinceEpoch());
                insert.addBindValue(RecordBytes(record));
                if (!Run(insert, why))
                    return false;
                // 1 for a new row, 0 when DO NOTHING hit a duplicate, so AddedRecords counts only
                // new records.
                merged.AddedRecords += insert.numRowsAffected();
            }
            QSqlQuery present(Store.Database());
            present.prepare(QStringLiteral("UPDATE log_devices SET present = ? WHERE id = ?"));
            // present is overwritten on every merge; it is never de-duplicated against earlier
            // ones.
            present.addBindValue(RecordBytes(records.back()));
            present.addBindValue(device);
            // The rebuild must come after present is stored, because it reads present as the final
            // record.
            return Run(present, why) && RebuildPelkorTrips(device, stop, merged.Trips, why);
        },
        error);
}

// Loads every stored record of the device in (at_ms, id) order, appends the present state last,
// builds trips with BuildPelkorTrips and saves them with dropUnseen set. trips receives the number
// built.
bool DriveLogArchive::RebuildPelkorTrips(qint64 device, const std::function<bool()>& stop, int& trips, QString& error)
{
    QSqlQuery query(Store.Database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT record FROM log_records WHERE device = ? ORDER BY at_ms, id"));
    query.addBindValue(device);
    if (!Run(query, error))
        return false;
    std::vector<LogBook> records;
    const auto add = [&records](const QByteArray& bytes) {
        // A blob of any other length is skipped. This covers a NULL present, which reads as an
        // empty array.
        if (bytes.size() != qsizetype(sizeof(LogBook)))
            return;
        LogBook record{};
        std::memcpy(&record, bytes.constData(), sizeof record);
        records.push_back(record);
    };
    while (query.next())
        add(query.value(0).toByteArray());
    query.prepare(QStringLiteral("SELECT present FROM log_devices WHERE id = ?"));
    query.addBindValue(device);
    if (!Run(query, error))
        return false;
    if (query.next())
        add(query.value(0).toByteArray());
    // Checked once, after reading and before the build.
    if (stop && stop()) {
        error = Stopped();
        return false;
    }
    // The device's own rules, as on a listing of everything; what they found wrong was reported
    // when the records were read from the device.
    LogDateCheck dates(QDateTime::currentDateTimeUtc());
    std::vector<LoggerDataStruct> built;
    // The build's message callback discards every message.
    BuildPelkorTrips(records, dates, built, [](const QString&) {});
    trips = int(built.size());
    // dropUnseen is true, so trips this build no longer produces are removed unless the owner has
    // written on them.
    return SaveTrips(device, built, true, error);
}

bool DriveLogArchive::MergeVigilnav(const QString& serial, std::span<const LoggerDataStruct> trips, ArchiveMerge& merged,
                                    QString& error, const std::function<bool()>& stop)
{
    // Unlike MergePelkor, an empty trips list still creates the device row and saves nothing.
    merged = {};
    return Store.InTransaction(
        [&](QString& why) {
            qint64 device = 0;
            if (!DeviceId(serial, QStringLiteral("Vigilnav"), device, why))
                return false;
            // Counting before and after works because the upsert only adds or updates rows.
            // Example: 10 kept, 12 arrive and 9 match an existing (start, seq), giving 13
            // afterwards, so 3 were added.
            const int before = CountTrips(device);
            if (stop && stop()) {
                why = Stopped();
                return false;
            }
            // dropUnseen is false: trips the device no longer reports stay in the archive.
            if (!SaveTrips(device, trips, false, why))
                return false;
            merged.Trips = CountTrips(device);
            merged.AddedRecords = merged.Trips - before;
            return true;
        },
        error);
}

bool DriveLogArchive::SaveTrips(qint64 device, std::span<const LoggerDataStruct> trips, bool dropUnseen, QString& error)
{
    QSqlQuery query(Store.Database());
    // The generation is one past the highest built of this device, 1 on its first save. Every row
    // written below gets it, so after the loop any row with an older value was not produced by
    // this call.
    query.prepare(QStringLiteral("SELECT coalesce(max(built), 0) + 1 FROM log_trips WHERE device = ?"));
    query.addBindValue(device);
    if (!Run(query, error) || !query.next())
        return false;
    const qint64 generation = query.value(0).toLongLong();

    QSqlQuery upsert(Store.Database());
    upsert.prepare(QStringLiteral(
        "INSERT INTO log_trips (device, start_ms, seq, start_lat, start_lon, end_ms, end_lat, end_lon, metres, "
        "travel_type, manual, driver, built) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (device, start_ms, seq) DO UPDATE SET start_lat = excluded.start_lat, "
        "start_lon = excluded.start_lon, end_ms = excluded.end_ms, end_lat = excluded.end_lat, "
        "end_lon = excluded.end_lon, metres = excluded.metres, travel_type = excluded.travel_type, "
        "manual = excluded.manual, driver = excluded.driver, built = excluded.built"));
    // Trips that start at the same moment (rare, but the rules allow it) are told apart by their order.
    std::map<qint64, int> sameStart;
    for (const LoggerDataStruct& trip : trips) {
        const qint64 start = trip.StartTid.toMSecsSinceEpoch();
        // The 13 values must follow the column order of the INSERT. UserID is widened to qint64 so
        // the whole uint32 range fits.
        for (const QVariant& value :
             {QVariant(device), QVariant(start), QVariant(sameStart[start]++), QVariant(double(trip.StartLat)),
              QVariant(double(trip.StartLon)), QVariant(trip.SlutTid.toMSecsSinceEpoch()), QVariant(double(trip.SlutLat)),
              QVariant(double(trip.SlutLon)), QVariant(double(trip.Distance)), QVariant(int(trip.TravelType)),
              QVariant(trip.KnappPunkt ? 1 : 0), QVariant(qint64(trip.UserID)), QVariant(generation)})
            upsert.addBindValue(value);
        // The prepared statement is executed once per trip with that trip's bound values.
        if (!Run(upsert, error))
            return false;
    }
    // The Vigilnav path ends here.
    if (!dropUnseen)
        return true;
    // A trip the records no longer make (its end was not yet written, say) goes, unless the owner
    // wrote something on it.
    QSqlQuery drop(Store.Database());
    // Deletes only rows from older generations whose owner columns are all untouched. Example: an
    // unrebuilt trip with a note survives, and one without notes is removed.
    drop.prepare(QStringLiteral("DELETE FROM log_trips WHERE device = ? AND built <> ? AND owner_type IS NULL "
                                "AND errand = '' AND visited = '' AND note = '' AND odometer_start IS NULL "
                                "AND odometer_end IS NULL"));
    drop.addBindValue(device);
    drop.addBindValue(generation);
    return Run(drop, error);
}

bool DriveLogArchive::Trips(std::vector<ArchivedTrip>& trips, QString& error, const QString& serial)
{
    // Cleared first, so a failure leaves no partial list.
    trips.clear();
    QSqlQuery query(Store.Database());
    query.setForwardOnly(true);
    QString sql = QStringLiteral(
        "SELECT t.id, d.serial, t.start_ms, t.start_lat, t.start_lon, t.end_ms, t.end_lat, t.end_lon, t.metres, "
        "t.travel_type, t.manual, t.driver, t.owner_type, t.errand, t.visited, t.note, t.odometer_start, "
        "t.odometer_end FROM log_trips t JOIN log_devices d ON d.id = t.device");
    // An empty serial means every device.
    if (!serial.isEmpty())
        sql += QStringLiteral(" WHERE d.serial = ?");
    // Start order is what CompleteTrips needs. Device and then seq break ties between equal
    // starts.
    query.prepare(sql + QStringLiteral(" ORDER BY t.start_ms, t.device, t.seq"));
    if (!serial.isEmpty())
        query.addBindValue(serial);
    if (!Run(query, error))
        return false;
    while (query.next()) {
        ArchivedTrip trip;
        trip.Id = query.value(0).toLongLong();
        trip.Serial = query.value(1).toString();
        LoggerDataStruct& t = trip.Trip;
        // Stored milliseconds are read back as UTC moments; coordinates and distance narrow from
        // REAL to float.
        t.StartTid = QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC);
        t.StartLat = query.value(3).toFloat();
        t.StartLon = query.value(4).toFloat();
        t.SlutTid = QDateTime::fromMSecsSinceEpoch(query.value(5).toLongLong(), Qt::UTC);
        t.SlutLat = query.value(6).toFloat();
        t.SlutLon = query.value(7).toFloat();
        t.Distance = query.value(8).toFloat();
        t.TravelType = uint8_t(query.value(9).toInt());
        t.KnappPunkt = query.value(10).toInt() != 0;
        t.UserID = uint32_t(query.value(11).toLongLong());
        TripNotes& notes = trip.Notes;
        // A NULL owner_type leaves the note unset, so CompleteTrips falls back to the device's
        // type.
        if (!query.value(12).isNull())
            notes.TravelType = uint8_t(query.value(12).toInt());
        notes.Errand = query.value(13).toString();
        notes.Visited = query.value(14).toString();
        notes.Note = query.value(15).toString();
        notes.OdometerStartKm = OptionalKm(query.value(16));
        notes.OdometerEndKm = OptionalKm(query.value(17));
        trips.push_back(std::move(trip));
    }
    // Completion runs over every loaded trip, with state kept apart per serial.
    CompleteTrips(trips);
    return true;
}

bool DriveLogArchive::Listing(const TripPeriod& period, LogListing& listing, QString& error)
{
    listing = LogListing{};
    std::vector<ArchivedTrip> all;
    // Every trip is loaded and completed before filtering, so travel types and odometer readings
    // carry over from trips before the period.
    if (!Trips(all, error))
        return false;
    const auto [from, to] = period.Moments();
    // With no bound set, Moments returns the full qint64 range, and the whole vector is moved
    // instead of filtered.
    const bool everything = from == std::numeric_limits<qint64>::min() && to == std::numeric_limits<qint64>::max();
    listing.Archived = everything ? std::move(all) : TripsIn(all, period);
    listing.Trips.reserve(listing.Archived.size());
    for (const ArchivedTrip& trip : listing.Archived)
        listing.Trips.push_back(trip.Trip);
    // The listing names its device when all its trips come from one.
    const auto sameDevice = [&](const ArchivedTrip& trip) { return trip.Serial == listing.Archived.front().Serial; };
    // Serial stays empty when there are no trips or when they come from more than one device.
    if (!listing.Archived.empty() && std::all_of(listing.Archived.begin(), listing.Archived.end(), sameDevice))
        listing.Serial = listing.Archived.front().Serial;
    GroupPlaces(listing);
    // Stored names are filled in only for places that are still unnamed.
    return NameKnownPlaces(listing.PlaceListArray, error);
}

// All six owner columns are replaced together; an unset optional becomes NULL.
bool DriveLogArchive::SaveNotes(qint64 id, const TripNotes& notes, QString& error)
{
    QSqlQuery query(Store.Database());
    query.prepare(QStringLiteral("UPDATE log_trips SET owner_type = ?, errand = ?, visited = ?, note = ?, "
                                 "odometer_start = ?, odometer_end = ? WHERE id = ?"));
    query.addBindValue(notes.TravelType ? QVariant(int(*notes.TravelType)) : QVariant());
    // An empty text is stored as one, never as NULL.
    for (const QString& text : {notes.Errand, notes.Visited, notes.Note})
        query.addBindValue(text.isNull() ? QStringLiteral("") : text);
    query.addBindValue(Optional(notes.OdometerStartKm));
    query.addBindValue(Optional(notes.OdometerEndKm));
    query.addBindValue(id);
    if (!Run(query, error))
        return false;
    // 0 rows means no trip has this id; the id is put in the message.
    if (query.numRowsAffected() != 1) {
        error = Translated(ArchiveContext, QT_TRANSLATE_NOOP("DriveLogArchive", "Resa %1 finns inte i arkivet")).arg(id);
        return false;
    }
    return true;
}

bool DriveLogArchive::NameKnownPlaces(std::vector<PlaceList>& places, QString& error)
{
    QSqlQuery query(Store.Database());
    query.setForwardOnly(true);
    // Stored places are read in id order, and each name is appended in step with Add, so an index
    // returned by NearestWithin is used as a position in names.
    query.prepare(QStringLiteral("SELECT lat, lon, name FROM log_places ORDER BY id"));
    if (!Run(query, error))
        return false;
    PlaceIndex known;
    QStringList names;
    while (query.next()) {
        known.Add(query.value(0).toFloat(), query.value(1).toFloat());
        names << query.value(2).toString();
    }
    for (PlaceList& place : places)
        if (const int32_t found = known.NearestWithin(place.lat, place.lon, SamePlaceMetres); found >= 0 && place.Name.isEmpty())
            place.Name = names[found];
    return true;
}

bool DriveLogArchive::KeepPlaceNames(const std::vector<PlaceList>& places, QString& error)
{
    // Copies of the named places with their names cleared. Looking them up shows which of them
    // already lie near a stored place.
    std::vector<PlaceList> kept;
    for (const PlaceList& place : places)
        if (!place.Name.isEmpty())
            kept.push_back({place.lat, place.lon, QString()});
    // The lookup runs before the transaction and sees only places stored earlier.
    if (!NameKnownPlaces(kept, error))
        return false;
    return Store.InTransaction(
        [&](QString& why) {
            QSqlQuery insert(Store.Database());
            insert.prepare(QStringLiteral("INSERT INTO log_places (lat, lon, name) VALUES (?, ?, ?)"));
            size_t k = 0;
            for (const PlaceList& place : places) {
                if (place.Name.isEmpty())
                    continue;
                // k advances only for named places, so kept[k] stays paired with place. Example: A
                // named, B unnamed, C named near a stored place gives kept = [A, C]; C gets a name
                // in the lookup, so only A is inserted.
                if (!kept[k++].Name.isEmpty())
                    continue; // already known
                insert.addBindValue(double(place.lat));
                insert.addBindValue(double(place.lon));
                insert.addBindValue(place.Name);
                if (!Run(insert, why))
                    return false;
            }
            return true;
        },
        error);
}
