/*
 * Builds the text cells of the trips and records grids from a LogListing, and also the clipboard
 * text and map links. Both tables fill Headers first, then one row per trip or record, then Shown
 * for every header, so Shown must be assigned after all headers are in place. ShownHeaders and
 * ShownCells then filter by column, and hidden columns still hold their cells.
 */
#include "drivelog/LogTable.h"

#include "common/Geodesy.h"
#include "device/IdentityRules.h"
#include "drivelog/PlaceIndex.h"
#include "common/LocaleFormat.h"

#include <algorithm>
#include <cmath>

namespace {

const QString TollStation = QStringLiteral("Betalstation");

QString Kilometres(double metres, const QLocale& locale)
{
    return FormatFixed(metres / 1000.0, 2, locale);
}

QString Odometer(const std::optional<double>& km, const QLocale& locale)
{
    return km ? FormatFixed(*km, 0, locale) : QString();
}

QString KindText(uint8_t type)
{
    // Only business and private have a text here, and other kinds show as empty.
    return type == LogTravel::Business || type == LogTravel::Private ? LogTravelText(type) : QString();
}

// The owner's choice, with the device's beside it where they differ.
QString ArchivedTravelText(const ArchivedTrip& trip)
{
    const QString chosen = KindText(trip.TravelType);
    // The device's kind is added only when the owner set a kind and it differs from the device's.
    if (!trip.Notes.TravelType || trip.TravelType == trip.DeviceTravelType)
        return chosen;
    const QString device = LogTravelText(trip.DeviceTravelType);
    // A device kind with no text is named as Auto.
    return QStringLiteral("%1 (enheten: %2)").arg(chosen, device.isEmpty() ? LogTravelText(LogTravel::Auto) : device);
}

QString RecordDistance(float metres, const QLocale& locale)
{
    // NaN reads "ogiltig" and a positive distance gives km with two decimals. A negative one reads
    // "-", and zero gives an empty cell.
    if (std::isnan(metres))
        return QStringLiteral("ogiltig");
    if (metres > 0)
        return Kilometres(metres, locale);
    return metres < 0 ? QStringLiteral("-") : QString();
}

QString RecordTime(const LogBook& r, const QLocale& locale)
{
    const QDateTime utc = DeviceDateTime(r.Time.Year, r.Time.Month, r.Time.Day, r.Time.Hour, r.Time.Minute, r.Time.Second);
    // A time that names no real moment shows "ogiltig", and a valid one is shown in local time.
    return utc.isValid() ? FormatShortDateTime(utc.toLocalTime(), locale) : QStringLiteral("ogiltig");
}

QString Coordinate(float value)
{
    // QString::number ignores the locale, so the map links always get a full stop.
    return QString::number(static_cast<double>(value), 'f', 5);
}

} // namespace

QStringList LogTable::ShownHeaders() const
{
    QStringList shown;
    // Shown must have an entry for every header, and TripTable and RecordTable assign it to the
    // header count.
    for (qsizetype c = 0; c < Headers.size(); ++c)
        if (Shown[size_t(c)])
            shown << Headers[c];
    return shown;
}

QStringList LogTable::ShownCells(size_t row) const
{
    QStringList shown;
    for (qsizetype c = 0; c < Rows[row].size(); ++c)
        if (Shown[size_t(c)])
            shown << Rows[row][c];
    return shown;
}

QStringList DeviceTravelTexts(const LogListing& listing)
{
    QStringList texts;
    QString previous;
    for (const LoggerDataStruct& trip : listing.Trips) {
        QString type;
        if (trip.TravelType == LogTravel::Business || trip.TravelType == LogTravel::Private)
            type = LogTravelText(trip.TravelType);
        else if (trip.TravelType == LogTravel::FromPassage)
            type = previous; // a trip that goes on after a toll station is the same kind of trip as before it
        texts << type;
        // previous is updated with every trip, so any other kind breaks the chain. Business
        // followed by two FromPassage trips gives the business text three times.
        previous = type;
    }
    return texts;
}

bool AnyBusinessOrPrivate(const LogListing& listing)
{
    return std::any_of(listing.Trips.begin(), listing.Trips.end(), [](const LoggerDataStruct& t) {
        return t.TravelType == LogTravel::Business || t.TravelType == LogTravel::Private;
    });
}

bool AnyDriver(const LogListing& listing)
{
    return std::any_of(listing.Trips.begin(), listing.Trips.end(), [](const LoggerDataStruct& t) { return t.UserID != 0; });
}

QString TripKilometres(const LoggerDataStruct& trip, const QLocale& locale)
{
    return Kilometres(trip.Distance, locale);
}

QString TripAverageSpeed(const LoggerDataStruct& trip, const QLocale& locale)
{
    // A zero or negative duration gives an empty cell instead of a division by zero. For example,
    // 12 000 m over 30 minutes gives 12 / 0.5 = 24 with two decimals in the locale's format.
    if (!(trip.SlutTid > trip.StartTid))
        return {};
    const double hours = static_cast<double>(trip.StartTid.msecsTo(trip.SlutTid)) / 3600000.0;
    return FormatFixed(trip.Distance / 1000.0 / hours, 2, locale);
}

QString TripDriver(const LoggerDataStruct& trip)
{
    return trip.UserID != 0 ? QString::number(trip.UserID) : QString();
}

QStringList TripHeaders()
{
    return {QStringLiteral("Restyp"),   QStringLiteral("Sträcka (km)"), QStringLiteral("Startpunkt"),
            QStringLiteral("Starttid"), QStringLiteral("Slutpunkt"),    QStringLiteral("Sluttid"),
            QStringLiteral("Medelhastighet"), QStringLiteral("Förare")};
}

LogTable TripTable(const LogListing& listing, const QLocale& locale)
{
    LogTable table;
    table.Headers = TripHeaders();
    // Two empty lists would also match in size, so the notes columns need at least one archived
    // trip.
    const bool archived = listing.Archived.size() == listing.Trips.size() && !listing.Archived.empty();
    if (archived)
        table.Headers << TripNoteHeaders();
    const QStringList types = DeviceTravelTexts(listing);
    // Not const, because an archived row whose owner chose a kind also shows the column.
    bool businessOrPrivate = AnyBusinessOrPrivate(listing);
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        QStringList row{
            types[qsizetype(i)],
            TripKilometres(trip, locale),
            listing.StartPlaceName(i),
            FormatShortDateTime(trip.StartTid.toLocalTime(), locale),
            listing.EndPlaceName(i),
            FormatShortDateTime(trip.SlutTid.toLocalTime(), locale),
            TripAverageSpeed(trip, locale),
            TripDriver(trip),
        };
        if (archived) {
            const ArchivedTrip& kept = listing.Archived[i];
            // The device text in the first cell is replaced by the owner's choice.
            row[TripColumn::TravelType] = ArchivedTravelText(kept);
            businessOrPrivate = businessOrPrivate || !row[TripColumn::TravelType].isEmpty();
            // The six appended cells follow the TripNoteHeaders order, giving columns 8 to 13.
            row << QString::number(kept.Id) << kept.Notes.Errand << kept.Notes.Visited
                << Odometer(kept.OdometerStartKm, locale) << Odometer(kept.OdometerEndKm, locale) << kept.Notes.Note;
        }
        table.Rows.push_back(row);
    }
    table.Shown.assign(size_t(table.Headers.size()), true);
    // Hiding a column instead of removing it keeps every TripColumn number valid for all rows.
    table.Shown[TripColumn::TravelType] = businessOrPrivate;
    table.Shown[TripColumn::Driver] = AnyDriver(listing);
    return table;
}

QStringList TripNoteHeaders()
{
    return {QStringLiteral("Nr"), QStringLiteral("Ärende"), QStringLiteral("Besökt"), QStringLiteral("Mätarställning start"),
            QStringLiteral("Mätarställning slut"), QStringLiteral("Anteckning")};
}

LogTable RecordTable(const LogListing& listing, const QLocale& locale)
{
    LogTable table;
    table.Headers = {QStringLiteral("Lat"), QStringLiteral("Lon"),    QStringLiteral("Namn"),
                     QStringLiteral("Tid"), QStringLiteral("Typ"),    QStringLiteral("Logg"),
                     QStringLiteral("Förare"), QStringLiteral("Sträcka"), QStringLiteral("Restyp")};
    // Points are added in PlaceListArray order, so a found number indexes that list.
    PlaceIndex places;
    for (const PlaceList& p : listing.PlaceListArray)
        places.Add(p.lat, p.lon);
    for (const LogBook& r : listing.Records) {
        QString name;
        // A bad coordinate outranks a toll-station reason. Only the other records get the nearest
        // place within 75 m, whose name may be empty.
        if (!GoodLatLon(r.Pos.lat, r.Pos.lon)) {
            name = QStringLiteral("ogiltig koordinat");
        } else if (r.Reason == LogReason::TollStation) {
            name = TollStation;
        } else if (const int32_t nearest = places.NearestWithin(r.Pos.lat, r.Pos.lon, SamePlaceMetres); nearest >= 0) {
            name = listing.PlaceListArray[size_t(nearest)].Name;
        }
        // Records of type End get an empty travel-type cell.
        table.Rows.push_back({
            FormatFixed(r.Pos.lat, 5, locale),
            FormatFixed(r.Pos.lon, 5, locale),
            name,
            RecordTime(r, locale),
            LogRecText(r.Rec),
            LogReasonText(r.Reason),
            QString::number(r.Driver),
            RecordDistance(r.Distance, locale),
            r.Rec == LogRec::End ? QString() : LogTravelText(r.TravelType),
        });
    }
    table.Shown.assign(size_t(table.Headers.size()), true);
    // Column 6 is "Förare".
    table.Shown[6] = AnyDriver(listing);
    return table;
}

QString TripsClipboardText(const LogTable& trips)
{
    QString text = trips.ShownHeaders().join(QLatin1Char('\t'));
    // A line feed comes before each row, so the text has none at its end. An empty table gives
    // only the header line.
    for (size_t row = 0; row < trips.Rows.size(); ++row)
        text += QLatin1Char('\n') + trips.ShownCells(row).join(QLatin1Char('\t'));
    return text;
}

QString TripMapUrl(const QString& webServer, const LoggerDataStruct& trip)
{
    // The path is appended straight after webServer, with no separator added.
    return webServer + QStringLiteral("map.htm?lat1=%1&lng1=%2&lat2=%3&lng2=%4")
                           .arg(Coordinate(trip.StartLat), Coordinate(trip.StartLon), Coordinate(trip.SlutLat),
                                Coordinate(trip.SlutLon));
}

QString RecordMapUrl(const QString& webServer, const LogBook& record)
{
    return webServer + QStringLiteral("map.htm?lat=%1&lng=%2").arg(Coordinate(record.Pos.lat), Coordinate(record.Pos.lon));
}
