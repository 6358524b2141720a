/*
 * Reads GeoJSON into ImportedPoints, accepting a FeatureCollection, a single Feature or a bare
 * Point geometry. Each feature goes through AddFeature, which skips geometries that are not points
 * and coordinates that are unreadable, and otherwise passes the point to AcceptPoint. Features are
 * numbered from 1 in array order, with skipped ones included in the count.
 */
#include "cameras/PositionReaders.h"

#include "cameras/PositionImportText.h"

#include "common/Translated.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A property as text, whether the file wrote it as a string or a number.
std::optional<QString> Property(const QJsonObject& properties, std::initializer_list<const char*> keys)
{
    // Keys are tried in the order given, and the first that is a string or a number wins; values
    // of other JSON types are passed over. Numbers are printed with 17 significant digits so that
    // parsing them later gives back the same double.
    for (const char* key : keys) {
        const QJsonValue value = properties.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', 17);
    }
    return std::nullopt;
}

void AddFeature(const QJsonObject& geometry, const QJsonObject& properties, int number, ImportedPoints& read)
{
    ImportedPoint point;
    point.number = number;
    // A missing name leaves the point's name empty.
    point.name = Property(properties, {"name", "namn", "title", "description"}).value_or(QString()).trimmed();
    if (geometry.value(QStringLiteral("type")).toString() != QStringLiteral("Point")) {
        read.skipped.push_back({number, point.name, PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "objektet är ingen punkt"))});
        return;
    }
    const QJsonArray coordinates = geometry.value(QStringLiteral("coordinates")).toArray();
    // GeoJSON positions are [longitude, latitude, ...], so any altitude after the first two values
    // is ignored.
    if (coordinates.size() < 2 || !coordinates[0].isDouble() || !coordinates[1].isDouble()) {
        read.skipped.push_back({number, point.name, PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "punktens koordinater går inte att läsa"))});
        return;
    }
    point.lon = coordinates[0].toDouble();
    point.lat = coordinates[1].toDouble();
    // Unlike the CSV reader, a speed or direction that is present but unreadable becomes 0 instead
    // of skipping the feature.
    if (const std::optional<QString> speed = Property(properties, {"speed", "maxspeed", "hastighet"}))
        point.speed = PointValues::Speed(*speed).value_or(0);
    if (const std::optional<QString> direction = Property(properties, {"direction", "bearing", "heading", "riktning"}))
        point.bearing = PointValues::Direction(*direction).value_or(0);
    AcceptPoint(read, std::move(point));
}

} // namespace

ImportedPoints ReadGeoJson(const QByteArray& bytes)
{
    ImportedPoints read;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Covers both broken JSON and valid JSON whose top level is not an object; the message comes
    // from parseError in either case.
    if (!document.isObject()) {
        read.error = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "filen är inte läsbar GeoJSON: %1")).arg(parseError.errorString());
        return read;
    }
    const QJsonObject root = document.object();
    const QString type = root.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("FeatureCollection")) {
        int number = 0;
        // A features member that is missing or not an array yields no iterations, so the result
        // holds no points and no error.
        for (const QJsonValue& feature : root.value(QStringLiteral("features")).toArray()) {
            const QJsonObject object = feature.toObject();
            AddFeature(object.value(QStringLiteral("geometry")).toObject(), object.value(QStringLiteral("properties")).toObject(),
                       ++number, read);
        }
    } else if (type == QStringLiteral("Feature")) {
        AddFeature(root.value(QStringLiteral("geometry")).toObject(), root.value(QStringLiteral("properties")).toObject(), 1, read);
    } else if (type == QStringLiteral("Point")) {
        // A bare geometry serves as its own geometry and has no properties, so its point gets no
        // name, speed or direction.
        AddFeature(root, {}, 1, read);
    } else {
        read.error = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "filen är ingen GeoJSON med punkter"));
    }
    return read;
}
