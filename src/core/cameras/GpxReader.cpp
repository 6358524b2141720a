/*
 * Reads GPX waypoints into ImportedPoints with a streaming XML reader. After the root is confirmed
 * to be gpx, every wpt start element in the document is handed to ReadWaypoint, numbered from 1 in
 * document order. ReadWaypoint collects coordinates, name and any speed or direction, falls back
 * to speeds found in type and desc, and hands the point to AcceptPoint. An XML error anywhere
 * discards everything read and returns the unreadable-file result.
 */
#include "cameras/PositionReaders.h"
#include "cameras/PositionImportText.h"
#include "cameras/PositionWriters.h"
#include "cameras/XmlPoints.h"

#include "common/Translated.h"

#include <QRegularExpression>

namespace {

// The direction or speed the program's own extension, or GPX 1.0's <course>, gives.
void ReadExtensions(QXmlStreamReader& xml, std::optional<int>& speed, std::optional<uint8_t>& direction)
{
    // Reads the children of the element the reader is on and recurses into nested extensions. An
    // unknown element is skipped whole, so the loop stays at this depth. course is taken in any
    // namespace, but speed and direction only in GpxExtensionNamespace; a later value overwrites
    // an earlier one.
    while (xml.readNextStartElement()) {
        const bool ours = xml.namespaceUri() == GpxExtensionNamespace;
        if (ours && xml.name() == QStringLiteral("speed"))
            speed = PointValues::Speed(xml.readElementText());
        else if ((ours && xml.name() == QStringLiteral("direction")) || xml.name() == QStringLiteral("course"))
            direction = PointValues::Direction(xml.readElementText());
        else if (xml.name() == QStringLiteral("extensions"))
            ReadExtensions(xml, speed, direction);
        else
            xml.skipCurrentElement();
    }
}

void ReadWaypoint(QXmlStreamReader& xml, ImportedPoints& read, int number)
{
    ImportedPoint point;
    point.number = number;
    // The attributes are read before the loop, because readNextStartElement moves the reader off
    // the wpt element.
    const std::optional<double> lat = PointValues::Decimal(xml.attributes().value(QStringLiteral("lat")).toString());
    const std::optional<double> lon = PointValues::Decimal(xml.attributes().value(QStringLiteral("lon")).toString());
    std::optional<int> speed;
    std::optional<uint8_t> direction;
    QString type;
    QString description;
    while (xml.readNextStartElement()) {
        if (xml.name() == QStringLiteral("name"))
            point.name = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (xml.name() == QStringLiteral("type"))
            type = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QStringLiteral("desc"))
            description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QStringLiteral("course"))
            direction = PointValues::Direction(xml.readElementText());
        else if (xml.name() == QStringLiteral("extensions"))
            ReadExtensions(xml, speed, direction);
        else
            xml.skipCurrentElement();
    }
    // The children were read in full above, so returning here leaves the reader at the end of this
    // wpt.
    if (!lat || !lon) {
        read.skipped.push_back({number, point.name, PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "punkten saknar latitud eller longitud"))});
        return;
    }
    // Speed is searched in a fixed order: the extension, then SpeedInText on type, then a lone
    // number of one to three digits in type, then SpeedInText on desc. The first one found wins.
    if (!speed)
        speed = XmlPoints::SpeedInText(type);
    // Navigation apps name the kind of point in <type>: "Fartkamera 70" gives its speed.
    static const QRegularExpression loneNumber(QStringLiteral("\\b(\\d{1,3})\\b"));
    if (const QRegularExpressionMatch match = loneNumber.match(type); !speed && match.hasMatch())
        speed = match.captured(1).toInt();
    if (!speed)
        speed = XmlPoints::SpeedInText(description);
    point.lat = *lat;
    point.lon = *lon;
    // A waypoint with no speed or direction found anywhere gets 0 for each.
    point.speed = speed.value_or(0);
    point.bearing = direction.value_or(0);
    AcceptPoint(read, std::move(point));
}

} // namespace

ImportedPoints ReadGpx(const QByteArray& bytes)
{
    ImportedPoints read;
    QXmlStreamReader xml(bytes);
    // An empty document, or one whose first element is not gpx, gives the wrong-root result; a
    // document that fails before any element gives the unreadable result.
    if (!xml.readNextStartElement())
        return xml.hasError() ? XmlPoints::Unreadable(xml) : XmlPoints::WrongRoot(QStringLiteral("gpx"));
    if (xml.name() != QStringLiteral("gpx"))
        return XmlPoints::WrongRoot(QStringLiteral("gpx"));
    int number = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QStringLiteral("wpt"))
            ReadWaypoint(xml, read, ++number);
    }
    if (xml.hasError())
        return XmlPoints::Unreadable(xml);
    return read;
}
