#pragma once

#include "records/PositionRecords.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The namespace of the GPX extension that carries a waypoint's speed and driving direction.
inline const QString GpxExtensionNamespace = QStringLiteral("https://pelkorloader.invalid/gpx/1");

// The formats personal positions are exported to besides KML. Each writes every active entry,
// coordinates with as many digits as make the stored value come back exactly, speed in km/h and
// the direction in degrees, so the import of the same format gives the same positions. Where the
// format has a place for it, positions from OpenStreetMap data carry its attribution.
QByteArray PositionsToGpx(const std::vector<FileRecord>& list);
// Columns latitude, longitude, speed, direction, name: the columns the import reads.
QByteArray PositionsToCsv(const std::vector<FileRecord>& list);
QByteArray PositionsToGeoJson(const std::vector<FileRecord>& list);

// A coordinate in the shortest decimal form that reads back as the same 32-bit value.
QString ExactCoordinate(float value);
