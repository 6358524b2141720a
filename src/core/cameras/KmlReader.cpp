/*
 * Reads KML placemarks into imported points for the position import. ReadKml checks the root
 * element, then walks every token, so placemarks are found at any folder depth.
 * ReadPlacemarkElements gathers each one into a Placemark, and AddPlacemark turns it into either
 * an accepted point or a skipped entry. Placemarks are numbered from 1 in document order, skipped
 * ones included, and the style names of the program's own KML export are read back as directions.
 */
#include "cameras/PositionReaders.h"
#include "cameras/PositionImportText.h"
#include "cameras/XmlPoints.h"

#include "cameras/PersonalCamEdit.h"
#include "common/Translated.h"

#include <QRegularExpression>

#include <map>

namespace {

// What one placemark holds, whatever the nesting of its elements.
struct Placemark {
    QString name;
    QString description;
    QString styleUrl;
    QString coordinates;
    // Set when a Point element appears anywhere in the placemark; coordinates are taken only after
    // it.
    bool point = false;
    // Set for a line, polygon or track; it only changes the reason given when a placemark without
    // a point is skipped.
    bool otherGeometry = false;
    std::map<QString, QString> data; // ExtendedData by lower-case name
};

Placemark ReadPlacemarkElements(QXmlStreamReader& xml)
{
    Placemark mark;
    QString dataName;
    // Counts the open elements below the placemark. It starts at 1 because the reader stands on
    // the Placemark start tag, and it reaches 0 at the placemark's end tag. Elements read whole by
    // readElementText or skipCurrentElement leave depth unchanged, because those calls consume
    // their own end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        // Name, description and styleUrl count only as direct children of the placemark, so a name
        // inside ExtendedData or another nested element is not taken for the placemark's name.
        const bool direct = depth == 1;
        if (name == QStringLiteral("Point")) {
            mark.point = true;
            ++depth;
        } else if (name == QStringLiteral("LineString") || name == QStringLiteral("Polygon") || name == QStringLiteral("Track")) {
            mark.otherGeometry = true;
            xml.skipCurrentElement();
        } else if (name == QStringLiteral("coordinates") && mark.point && mark.coordinates.isEmpty()) {
            mark.coordinates = xml.readElementText();
        } else if (direct && name == QStringLiteral("name")) {
            mark.name = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (direct && name == QStringLiteral("description")) {
            mark.description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (direct && name == QStringLiteral("styleUrl")) {
            mark.styleUrl = xml.readElementText().trimmed();
        } else if (name == QStringLiteral("Data")) {
            // The name is remembered for the value elements below this Data element, and
            // descending keeps depth in step with its end tag.
            dataName = xml.attributes().value(QStringLiteral("name")).toString().toLower();
            ++depth;
        } else if (name == QStringLiteral("value")) {
            mark.data[dataName] = xml.readElementText();
        } else if (name == QStringLiteral("SimpleData")) {
            const QString key = xml.attributes().value(QStringLiteral("name")).toString().toLower();
            mark.data[key] = xml.readElementText();
        } else {
            // Unknown containers such as ExtendedData or MultiGeometry are entered rather than
            // skipped, so a Point or data nested in them is still found.
            ++depth;
        }
    }
    return mark;
}

// The first key present wins. Keys are looked up exactly as given, so they must be lower case like
// the stored names.
std::optional<QString> DataValue(const Placemark& mark, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (const auto found = mark.data.find(QString::fromLatin1(key)); found != mark.data.end())
            return found->second;
    return std::nullopt;
}

void AddPlacemark(const Placemark& mark, int number, ImportedPoints& read)
{
    ImportedPoint point;
    point.number = number;
    point.name = mark.name;
    if (!mark.point) {
        read.skipped.push_back({number, mark.name,
                                mark.otherGeometry ? PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "placemarken är en linje eller yta, ingen punkt"))
                                                   : PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "placemarken saknar punkt"))});
        return;
    }
    // Keeps only the first whitespace-separated lon,lat[,alt] tuple: "13.0,55.6,0 14.0,56.0,0"
    // gives the parts 13.0, 55.6 and 0, so lon is 13.0 and lat is 55.6.
    const QStringList parts = mark.coordinates.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).split(QLatin1Char(','));
    const std::optional<double> lon = parts.size() >= 2 ? PointValues::Decimal(parts[0]) : std::nullopt;
    const std::optional<double> lat = parts.size() >= 2 ? PointValues::Decimal(parts[1]) : std::nullopt;
    if (!lat || !lon) {
        read.skipped.push_back({number, mark.name, PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "punktens koordinater går inte att läsa"))});
        return;
    }
    point.lat = *lat;
    point.lon = *lon;
    std::optional<int> speed;
    if (const std::optional<QString> value = DataValue(mark, {"speed", "maxspeed", "hastighet"}))
        speed = PointValues::Speed(*value);
    // When the data has no speed, or one that does not parse, the description text is searched;
    // with no speed at all, 0 is stored.
    if (!speed)
        speed = XmlPoints::SpeedInText(mark.description);
    point.speed = speed.value_or(0);
    std::optional<uint8_t> direction;
    if (const std::optional<QString> value = DataValue(mark, {"direction", "bearing", "heading", "riktning"}))
        direction = PointValues::Direction(*value);
    // The program's own export names each placemark's direction by its style, one per 45 degrees.
    static const QRegularExpression ownStyle(QStringLiteral("^#mtrack([0-7])$"));
    // Used only when the data gave no direction: "#mtrack3" picks DirectionBearingBits[3], which
    // is bearing bits 6.
    if (const QRegularExpressionMatch match = ownStyle.match(mark.styleUrl); !direction && match.hasMatch())
        direction = DirectionBearingBits[static_cast<std::size_t>(match.captured(1).toInt())];
    point.bearing = direction.value_or(0);
    AcceptPoint(read, std::move(point));
}

} // namespace

ImportedPoints ReadKml(const QByteArray& bytes)
{
    ImportedPoints read;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement())
        return xml.hasError() ? XmlPoints::Unreadable(xml) : XmlPoints::WrongRoot(QStringLiteral("kml"));
    if (xml.name() != QStringLiteral("kml"))
        return XmlPoints::WrongRoot(QStringLiteral("kml"));
    int number = 0;
    // Every token is read, so placemarks inside Document or Folder elements are found. After
    // ReadPlacemarkElements returns, the reader stands on the placemark's end tag.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QStringLiteral("Placemark")) {
            const Placemark mark = ReadPlacemarkElements(xml);
            AddPlacemark(mark, ++number, read);
        }
    }
    // An XML error anywhere gives the unreadable-file result instead of the points read so far.
    if (xml.hasError())
        return XmlPoints::Unreadable(xml);
    return read;
}
