/*
 * Exports personal positions as GPX, CSV or GeoJSON. Entries first drops inactive records, decodes
 * coordinates, speed, direction and name, and reports whether any record came from OpenStreetMap.
 * Each writer formats those entries, writing coordinates through ExactCoordinate, and adds the
 * OpenStreetMap attribution only when that flag is set.
 */
#include "cameras/PositionWriters.h"

#include "cameras/ImportPlan.h"
#include "cameras/ImportedPoints.h"
#include "database/Bearing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

#include <charconv>

namespace {


// One exported entry with its values decoded.
struct Entry {
    float lat;
    float lon;
    int speed;
    // Whole degrees, truncated by the cast: a decoded 359.7 becomes 359.
    std::optional<int> degrees; // nothing for a bearing that names no direction
    QString name;
};

std::vector<Entry> Entries(const std::vector<FileRecord>& list, bool& fromOpenStreetMap)
{
    std::vector<Entry> entries;
    // Set only while entries are collected; true as soon as any active record is from
    // OpenStreetMap, and inactive ones never count.
    fromOpenStreetMap = false;
    for (const FileRecord& record : list) {
        if ((record.Flags & FileRecordActive) == 0)
            continue;
        const float degrees = BearingToDegrees(record.Bearing);
        // Only the low byte of SpeedLimit is taken as the speed in km/h.
        entries.push_back({Pic32ToFloat(record.Latitude), Pic32ToFloat(record.Longitude), record.SpeedLimit & 0xFF,
                           degrees < 0 ? std::nullopt : std::optional<int>(static_cast<int>(degrees)), RecordText(record.Description)});
        fromOpenStreetMap = fromOpenStreetMap || FromOpenStreetMap(record);
    }
    return entries;
}

QString CsvField(QString text)
{
    // A line break would split the row; the reader takes one line per position.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A field is quoted only when it holds a comma or a quote, or has blanks at either end.
    // Otherwise it is written bare.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && text.trimmed() == text)
        return text;
    // Inner quotes are doubled, so a"b is written as "a""b".
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

QString ExactCoordinate(float value)
{
    char buffer[32];
    // std::to_chars without a precision gives the shortest text that parses back to the same
    // float. 32 bytes are enough for any float in that form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QByteArray PositionsToGpx(const std::vector<FileRecord>& list)
{
    bool osm = false;
    const std::vector<Entry> entries = Entries(list, osm);
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.topografix.com/GPX/1/1"));
    xml.writeNamespace(GpxExtensionNamespace, QStringLiteral("pelkor"));
    xml.writeStartElement(QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("PelkorLoader"));
    if (osm) {
        xml.writeStartElement(QStringLiteral("metadata"));
        xml.writeStartElement(QStringLiteral("copyright"));
        xml.writeAttribute(QStringLiteral("author"), QStringLiteral("OpenStreetMap contributors"));
        xml.writeTextElement(QStringLiteral("license"), QStringLiteral("https://opendatacommons.org/licenses/odbl/"));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("desc"), OpenStreetMapAttribution);
        xml.writeEndElement();
    }
    for (const Entry& entry : entries) {
        xml.writeStartElement(QStringLiteral("wpt"));
        xml.writeAttribute(QStringLiteral("lat"), ExactCoordinate(entry.lat));
        xml.writeAttribute(QStringLiteral("lon"), ExactCoordinate(entry.lon));
        xml.writeTextElement(QStringLiteral("name"), entry.name);
        // The speed is written twice: as "50 km/h" text in type, and as a bare number in the
        // extension.
        xml.writeTextElement(QStringLiteral("type"), QStringLiteral("%1 km/h").arg(entry.speed));
        xml.writeStartElement(QStringLiteral("extensions"));
        xml.writeTextElement(GpxExtensionNamespace, QStringLiteral("speed"), QString::number(entry.speed));
        if (entry.degrees)
            xml.writeTextElement(GpxExtensionNamespace, QStringLiteral("direction"), QString::number(*entry.degrees));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

QByteArray PositionsToCsv(const std::vector<FileRecord>& list)
{
    bool osm = false;
    QString text = QStringLiteral("latitude,longitude,speed,direction,name\n");
    // A missing direction leaves its column empty, so every row keeps five fields.
    for (const Entry& entry : Entries(list, osm))
        text += ExactCoordinate(entry.lat) + QLatin1Char(',') + ExactCoordinate(entry.lon) + QLatin1Char(',')
                + QString::number(entry.speed) + QLatin1Char(',') + (entry.degrees ? QString::number(*entry.degrees) : QString())
                + QLatin1Char(',') + CsvField(entry.name) + QLatin1Char('\n');
    return text.toUtf8();
}

QByteArray PositionsToGeoJson(const std::vector<FileRecord>& list)
{
    bool osm = false;
    QJsonArray features;
    for (const Entry& entry : Entries(list, osm)) {
        QJsonObject properties{{QStringLiteral("name"), entry.name}, {QStringLiteral("speed"), entry.speed}};
        if (entry.degrees)
            properties.insert(QStringLiteral("direction"), *entry.degrees);
        // A double prints with up to 17 digits; the float's shortest form is what reads back exactly.
        const QJsonArray coordinates{ExactCoordinate(entry.lon).toDouble(), ExactCoordinate(entry.lat).toDouble()};
        features.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                    {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                                                             {QStringLiteral("coordinates"), coordinates}}},
                                    {QStringLiteral("properties"), properties}});
    }
    QJsonObject root{{QStringLiteral("type"), QStringLiteral("FeatureCollection")}, {QStringLiteral("features"), features}};
    if (osm)
        root.insert(QStringLiteral("attribution"), OpenStreetMapAttribution);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
