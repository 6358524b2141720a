/*
 * Chooses a reader for imported position files and dispatches to it. FormatNamed maps a user-given
 * format name, and FormatOf guesses a format from the file's suffix and, failing that, from its
 * first bytes. Either result is then passed to ReadPositions, which hands the bytes to the
 * matching reader.
 */
#include "cameras/PositionReaders.h"

#include <QFileInfo>

namespace {

bool LooksLikeOverpass(const QByteArray& bytes)
{
    // Any occurrence of the quoted key anywhere in the bytes counts; a .json file without it is
    // taken as GeoJSON.
    return bytes.contains("\"elements\"");
}

} // namespace

ImportedPoints ReadPositions(const QByteArray& bytes, PositionFormat format)
{
    switch (format) {
    case PositionFormat::Gpx:
        return ReadGpx(bytes);
    case PositionFormat::Csv:
        return ReadCsv(bytes);
    case PositionFormat::Kml:
        return ReadKml(bytes);
    case PositionFormat::GeoJson:
        return ReadGeoJson(bytes);
    case PositionFormat::OwnFile:
        return ReadOwnFile(bytes);
    case PositionFormat::OsmJson:
        return ReadOsmJson(bytes);
    case PositionFormat::OsmXml:
        return ReadOsmXml(bytes);
    }
    return {};
}

std::optional<PositionFormat> FormatNamed(const QString& name, const QByteArray& bytes)
{
    // Names are compared case-insensitively, so "GPX" and "gpx" both select Gpx.
    const QString lower = name.toLower();
    if (lower == QStringLiteral("gpx"))
        return PositionFormat::Gpx;
    if (lower == QStringLiteral("csv"))
        return PositionFormat::Csv;
    if (lower == QStringLiteral("kml"))
        return PositionFormat::Kml;
    if (lower == QStringLiteral("geojson"))
        return PositionFormat::GeoJson;
    if (lower == QStringLiteral("vigilnav"))
        return PositionFormat::OwnFile;
    if (lower == QStringLiteral("overpass"))
        return PositionFormat::OsmJson;
    if (lower == QStringLiteral("osm"))
        return bytes.trimmed().startsWith('{') ? PositionFormat::OsmJson : PositionFormat::OsmXml;
    return std::nullopt;
}

std::optional<PositionFormat> FormatOf(const QString& path, const QByteArray& bytes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("json"))
        return LooksLikeOverpass(bytes) ? PositionFormat::OsmJson : PositionFormat::GeoJson;
    if (suffix == QStringLiteral("osm"))
        return FormatNamed(suffix, bytes);
    // Suffixes that are also format names (gpx, csv, kml, geojson, vigilnav, overpass) decide on
    // their own, without looking at the bytes.
    if (const std::optional<PositionFormat> named = FormatNamed(suffix, bytes))
        return named;
    // Only the first 512 bytes are sniffed, in the order gpx, kml, osm; for example a .xml file
    // whose opening holds "<gpx" is read as GPX.
    const QByteArray start = bytes.left(512);
    if (start.contains("<gpx"))
        return PositionFormat::Gpx;
    if (start.contains("<kml"))
        return PositionFormat::Kml;
    if (start.contains("<osm"))
        return PositionFormat::OsmXml;
    return std::nullopt;
}
