#pragma once

#include "cameras/ImportedPoints.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The files personal positions are imported from.
enum class PositionFormat { Gpx, Csv, Kml, GeoJson, OwnFile, OsmJson, OsmXml };

// GPX waypoints (wpt): name, a speed from the program's own extension or from <type>/<desc>
// ("50 km/h"), a direction from the extension or <course>.
ImportedPoints ReadGpx(const QByteArray& bytes);
// A table with a header line naming its columns (latitude, longitude, and optionally speed,
// direction, name, in Swedish or English); comma, semicolon or tab between fields, a decimal
// point or comma; UTF-8, or Windows-1252 as spreadsheets save it.
ImportedPoints ReadCsv(const QByteArray& bytes);
// KML placemarks with a Point; speed and direction from ExtendedData, or as the program's own
// KML export writes them.
ImportedPoints ReadKml(const QByteArray& bytes);
// GeoJSON Point features (or a bare Point); speed, direction and name from the properties.
ImportedPoints ReadGeoJson(const QByteArray& bytes);
// The program's own position file (330-byte records); inactive entries are skipped.
ImportedPoints ReadOwnFile(const QByteArray& bytes);
// OpenStreetMap data the owner saved, as Overpass JSON or as .osm XML: speed-camera nodes
// (highway=speed_camera) with maxspeed and direction, and type=enforcement relations, which give
// the direction from their "from" member to their "device" where the node itself has none. A node
// named by relations is one camera; it gives one point per driving direction they give it.
ImportedPoints ReadOsmJson(const QByteArray& bytes);
ImportedPoints ReadOsmXml(const QByteArray& bytes);

ImportedPoints ReadPositions(const QByteArray& bytes, PositionFormat format);

// The format a --format value names: gpx, csv, kml, geojson, vigilnav, osm (JSON or XML as the
// bytes show), overpass.
std::optional<PositionFormat> FormatNamed(const QString& name, const QByteArray& bytes);
// The format of a file by its name and first bytes; nothing when neither tells.
std::optional<PositionFormat> FormatOf(const QString& path, const QByteArray& bytes);
