/*
 * Renders a listing's trips as GPX, KML, GeoJSON or a tax driving-log CSV, and maps format names
 * to formats and suffixes. Each writer loops over listing.Trips and calls FactsOf, which resolves
 * trip i's title, kind, place names and archived notes once for every format. TravelTypeOf gives
 * archived types priority and resolves passage legs backwards. Each trip contributes only its
 * start and end point, with their times. ExportTrips picks the writer, and CSV is the fallback.
 */
#include "drivelog/TripExports.h"

#include "common/JsonValues.h"
#include "common/LocaleFormat.h"
#include "common/Translated.h"
#include "drivelog/LogCsv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

namespace {

// Translation context for every text these exports look up.
const char* const ExportsContext = "TripExports";

// The facts of trip i, the same in every format that carries text.
struct TripFacts {
    QString Title;
    QString Type; // "Tjänst", "Privat" or empty
    QString StartPlace;
    QString EndPlace;
    // Non-null only when the whole listing came from the archive, so Kept refers to the same trip
    // index.
    const ArchivedTrip* Kept = nullptr; // the owner's notes, when the archive served the listing
};

// An archived type wins whenever it exists for index i. Otherwise a FromPassage leg takes the type
// of the nearest earlier trip that has one. With types Business, FromPassage, FromPassage, trip 2
// resolves to Business; a first trip that is FromPassage stays so.
uint8_t TravelTypeOf(const LogListing& listing, size_t i)
{
    if (i < listing.Archived.size())
        return listing.Archived[i].TravelType;
    uint8_t type = listing.Trips[i].TravelType;
    for (size_t j = i; type == LogTravel::FromPassage && j > 0; --j)
        type = listing.Trips[j - 1].TravelType;
    return type;
}

TripFacts FactsOf(const LogListing& listing, size_t i)
{
    TripFacts facts;
    // Archived notes are attached only when the archive covers every trip. A partial archive still
    // supplies types through TravelTypeOf but no notes.
    facts.Kept = listing.Archived.size() == listing.Trips.size() ? &listing.Archived[i] : nullptr;
    const uint8_t type = TravelTypeOf(listing, i);
    // Only business and private get a text, so auto, passage and other types leave Type empty and
    // are omitted from descriptions.
    facts.Type = type == LogTravel::Business || type == LogTravel::Private ? LogTravelText(type) : QString();
    facts.StartPlace = listing.StartPlaceName(i);
    facts.EndPlace = listing.EndPlaceName(i);
    // Archived trips keep their stored number; others are numbered 1-based by position.
    const qint64 number = facts.Kept != nullptr ? facts.Kept->Id : qint64(i + 1);
    facts.Title = Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Resa %1")).arg(number);
    // The place part is added when either place is known, so one empty side still shows the dash.
    if (!facts.StartPlace.isEmpty() || !facts.EndPlace.isEmpty())
        facts.Title += QStringLiteral(": %1 – %2").arg(facts.StartPlace, facts.EndPlace);
    return facts;
}

QString ExportCoordinate(float value)
{
    // Fixed six decimals; QString::number always uses a dot, whatever the user's locale.
    return QString::number(double(value), 'f', 6);
}

QString Utc(const QDateTime& time)
{
    // Every written time is converted to UTC in ISO form, so all exports compare regardless of the
    // zone the trip was stored in.
    return time.toUTC().toString(Qt::ISODate);
}

QString OdometerText(const std::optional<double>& km)
{
    // Whole kilometres in the C locale, so descriptions do not depend on the user's locale. No
    // value gives an empty string, which Description then omits.
    return km ? FormatFixed(*km, 0, QLocale::c()) : QString();
}

// The facts as lines of "name: value", for a description.
QString Description(const LogListing& listing, size_t i, const TripFacts& facts)
{
    const LoggerDataStruct& trip = listing.Trips[i];
    QStringList lines;
    // Empty values drop the whole line, so unknown facts leave no empty "name:" lines.
    const auto add = [&lines](const char* name, const QString& value) {
        if (!value.isEmpty())
            lines << Translated(ExportsContext, name) + QStringLiteral(": ") + value;
    };
    add(QT_TRANSLATE_NOOP("TripExports", "Restyp"), facts.Type);
    // Metres become kilometres with two decimals, so 12345.6 m reads 12.35 in the C locale.
    add(QT_TRANSLATE_NOOP("TripExports", "Sträcka (km)"), FormatFixed(trip.Distance / 1000.0, 2, QLocale::c()));
    add(QT_TRANSLATE_NOOP("TripExports", "Starttid"), IsoLocal(trip.StartTid));
    add(QT_TRANSLATE_NOOP("TripExports", "Sluttid"), IsoLocal(trip.SlutTid));
    add(QT_TRANSLATE_NOOP("TripExports", "Startpunkt"), facts.StartPlace);
    add(QT_TRANSLATE_NOOP("TripExports", "Slutpunkt"), facts.EndPlace);
    // A driver number of 0 counts as no driver and is left out.
    add(QT_TRANSLATE_NOOP("TripExports", "Förare"), trip.UserID != 0 ? QString::number(trip.UserID) : QString());
    // The owner's notes and odometer readings exist only for archived trips.
    if (facts.Kept != nullptr) {
        add(QT_TRANSLATE_NOOP("TripExports", "Ärende"), facts.Kept->Notes.Errand);
        add(QT_TRANSLATE_NOOP("TripExports", "Besökt"), facts.Kept->Notes.Visited);
        add(QT_TRANSLATE_NOOP("TripExports", "Mätarställning start"), OdometerText(facts.Kept->OdometerStartKm));
        add(QT_TRANSLATE_NOOP("TripExports", "Mätarställning slut"), OdometerText(facts.Kept->OdometerEndKm));
        add(QT_TRANSLATE_NOOP("TripExports", "Anteckning"), facts.Kept->Notes.Note);
    }
    return lines.join(QLatin1Char('\n'));
}

// Any type other than the three named ones, including an unresolved passage leg, becomes "other".
QString TravelKey(uint8_t type)
{
    switch (type) {
    case LogTravel::Business:
        return QStringLiteral("business");
    case LogTravel::Private:
        return QStringLiteral("private");
    case LogTravel::Auto:
        return QStringLiteral("auto");
    default:
        return QStringLiteral("other");
    }
}

// A missing reading becomes JSON null rather than being left out, so every archived feature
// carries the key.
QJsonValue OptionalKm(const std::optional<double>& km)
{
    return km ? RoundedJson(*km, 1) : QJsonValue();
}

QJsonValue TextOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

// Compared after lowering, so "GPX" and "Gpx" both match; other names give no format.
std::optional<TripExportFormat> TripExportFormatNamed(const QString& name)
{
    const QString n = name.toLower();
    if (n == QStringLiteral("gpx"))
        return TripExportFormat::Gpx;
    if (n == QStringLiteral("kml"))
        return TripExportFormat::Kml;
    if (n == QStringLiteral("geojson"))
        return TripExportFormat::GeoJson;
    if (n == QStringLiteral("csv"))
        return TripExportFormat::Csv;
    return std::nullopt;
}

QString TripExportSuffix(TripExportFormat format)
{
    switch (format) {
    case TripExportFormat::Gpx:
        return QStringLiteral("gpx");
    case TripExportFormat::Kml:
        return QStringLiteral("kml");
    case TripExportFormat::GeoJson:
        return QStringLiteral("geojson");
    case TripExportFormat::Csv:
        // Csv, and any value outside the enum, fall through to "csv".
        break;
    }
    return QStringLiteral("csv");
}

QByteArray TripsGpx(const LogListing& listing)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("gpx"));
    // The GPX 1.1 namespace is the default namespace, so every element below belongs to it.
    xml.writeDefaultNamespace(QStringLiteral("http://www.topografix.com/GPX/1/1"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("PelkorLoader"));
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        const TripFacts facts = FactsOf(listing, i);
        xml.writeStartElement(QStringLiteral("trk"));
        xml.writeTextElement(QStringLiteral("name"), facts.Title);
        xml.writeTextElement(QStringLiteral("desc"), Description(listing, i, facts));
        if (!facts.Type.isEmpty())
            xml.writeTextElement(QStringLiteral("type"), facts.Type);
        xml.writeStartElement(QStringLiteral("trkseg"));
        // Each track segment holds just two points, the trip's start and its end, each with its
        // UTC time.
        for (const auto& [lat, lon, time] : {std::tuple{trip.StartLat, trip.StartLon, trip.StartTid},
                                             std::tuple{trip.SlutLat, trip.SlutLon, trip.SlutTid}}) {
            xml.writeStartElement(QStringLiteral("trkpt"));
            xml.writeAttribute(QStringLiteral("lat"), ExportCoordinate(lat));
            xml.writeAttribute(QStringLiteral("lon"), ExportCoordinate(lon));
            xml.writeTextElement(QStringLiteral("time"), Utc(time));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return out;
}

QByteArray TripsKml(const LogListing& listing)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Körjournal")));
    // Writes one point placemark. KML lists coordinates as longitude first, then latitude.
    const auto point = [&xml](const QString& name, float lat, float lon, const QDateTime& time) {
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"), name);
        xml.writeStartElement(QStringLiteral("TimeStamp"));
        xml.writeTextElement(QStringLiteral("when"), Utc(time));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("Point"));
        xml.writeTextElement(QStringLiteral("coordinates"), ExportCoordinate(lon) + QLatin1Char(',') + ExportCoordinate(lat));
        xml.writeEndElement();
        xml.writeEndElement();
    };
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        const TripFacts facts = FactsOf(listing, i);
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"), facts.Title);
        xml.writeTextElement(QStringLiteral("description"), Description(listing, i, facts));
        xml.writeStartElement(QStringLiteral("TimeSpan"));
        xml.writeTextElement(QStringLiteral("begin"), Utc(trip.StartTid));
        xml.writeTextElement(QStringLiteral("end"), Utc(trip.SlutTid));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("LineString"));
        // The line runs from start to end, each as "lon,lat", separated by a space.
        xml.writeTextElement(QStringLiteral("coordinates"),
                             QStringLiteral("%1,%2 %3,%4")
                                 .arg(ExportCoordinate(trip.StartLon), ExportCoordinate(trip.StartLat), ExportCoordinate(trip.SlutLon),
                                      ExportCoordinate(trip.SlutLat)));
        xml.writeEndElement();
        xml.writeEndElement();
        // Each trip adds two point placemarks after its line, whose names repeat the trip title.
        point(Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Start: %1")).arg(facts.Title), trip.StartLat,
              trip.StartLon, trip.StartTid);
        point(Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Slut: %1")).arg(facts.Title), trip.SlutLat,
              trip.SlutLon, trip.SlutTid);
    }
    xml.writeEndDocument();
    return out;
}

QByteArray TripsGeoJson(const LogListing& listing)
{
    QJsonArray features;
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        const TripFacts facts = FactsOf(listing, i);
        const ArchivedTrip* kept = facts.Kept;
        // GeoJSON positions are [longitude, latitude], rounded through RoundedJson with 6.
        const QJsonArray line{QJsonArray{RoundedJson(trip.StartLon, 6), RoundedJson(trip.StartLat, 6)},
                              QJsonArray{RoundedJson(trip.SlutLon, 6), RoundedJson(trip.SlutLat, 6)}};
        QJsonObject properties{
            {QStringLiteral("trip"), kept != nullptr ? kept->Id : qint64(i + 1)},
            {QStringLiteral("serial"), TextOrNull(kept != nullptr ? kept->Serial : listing.Serial)},
            {QStringLiteral("travelType"), TravelKey(TravelTypeOf(listing, i))},
            {QStringLiteral("distanceMetres"), RoundedJson(trip.Distance, 1)},
            {QStringLiteral("startTime"), MomentJson(trip.StartTid.toLocalTime())},
            {QStringLiteral("endTime"), MomentJson(trip.SlutTid.toLocalTime())},
            {QStringLiteral("startPlace"), TextOrNull(facts.StartPlace)},
            {QStringLiteral("endPlace"), TextOrNull(facts.EndPlace)},
            {QStringLiteral("driver"), trip.UserID != 0 ? QJsonValue(qint64(trip.UserID)) : QJsonValue()},
        };
        if (kept != nullptr) {
            // The type the device recorded is exported beside the resolved travelType, so an
            // owner's change stays visible.
            properties.insert(QStringLiteral("deviceTravelType"), TravelKey(kept->DeviceTravelType));
            properties.insert(QStringLiteral("errand"), TextOrNull(kept->Notes.Errand));
            properties.insert(QStringLiteral("visited"), TextOrNull(kept->Notes.Visited));
            properties.insert(QStringLiteral("note"), TextOrNull(kept->Notes.Note));
            properties.insert(QStringLiteral("odometerStartKm"), OptionalKm(kept->OdometerStartKm));
            properties.insert(QStringLiteral("odometerEndKm"), OptionalKm(kept->OdometerEndKm));
        }
        features.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("Feature")},
            {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("LineString")},
                                                     {QStringLiteral("coordinates"), line}}},
            {QStringLiteral("properties"), properties},
        });
    }
    const QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                 {QStringLiteral("features"), features}};
    return QJsonDocument(collection).toJson(QJsonDocument::Indented);
}

QByteArray DrivingLogCsv(const LogListing& listing, const QLocale& locale)
{
    const QStringList header{
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Datum")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Mätarställning start (km)")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Mätarställning slut (km)")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Körd sträcka (km)")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Från")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Till")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Ärende")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Besökt person eller företag")),
        Translated(ExportsContext, QT_TRANSLATE_NOOP("TripExports", "Anteckning")),
    };
    std::vector<QStringList> rows;
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        // Only trips that resolve to business are listed. An archived type overrides the device's,
        // and passage legs inherit from the trip before them.
        if (TravelTypeOf(listing, i) != LogTravel::Business)
            continue;
        const LoggerDataStruct& trip = listing.Trips[i];
        const TripFacts facts = FactsOf(listing, i);
        // Odometer readings use the given locale with no decimals; for trips outside the archive
        // they stay empty.
        const auto odometer = [&](const std::optional<double>& km) { return km ? FormatFixed(*km, 0, locale) : QString(); };
        rows.push_back({
            trip.StartTid.toLocalTime().date().toString(Qt::ISODate),
            facts.Kept != nullptr ? odometer(facts.Kept->OdometerStartKm) : QString(),
            facts.Kept != nullptr ? odometer(facts.Kept->OdometerEndKm) : QString(),
            FormatFixed(trip.Distance / 1000.0, 2, locale),
            CsvText(facts.StartPlace),
            CsvText(facts.EndPlace),
            facts.Kept != nullptr ? CsvText(facts.Kept->Notes.Errand) : QString(),
            facts.Kept != nullptr ? CsvText(facts.Kept->Notes.Visited) : QString(),
            facts.Kept != nullptr ? CsvText(facts.Kept->Notes.Note) : QString(),
        });
    }
    return CsvDocument(header, rows, locale);
}

QByteArray ExportTrips(const LogListing& listing, TripExportFormat format, const QLocale& locale)
{
    switch (format) {
    case TripExportFormat::Gpx:
        return TripsGpx(listing);
    case TripExportFormat::Kml:
        return TripsKml(listing);
    case TripExportFormat::GeoJson:
        return TripsGeoJson(listing);
    case TripExportFormat::Csv:
        // Csv, and any value outside the enum, produce the driving log.
        break;
    }
    return DrivingLogCsv(listing, locale);
}
