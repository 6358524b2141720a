#pragma once

#include "drivelog/LogListing.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

// The trips of a listing in the forms other tools read. Each trip is the line from its start to
// its end, both with their times; the trip's facts (number, kind, distance, places, the owner's
// notes and odometer) go along as the format allows.
enum class TripExportFormat { Gpx, Kml, GeoJson, Csv };

// "gpx", "kml", "geojson", "csv" (any case), or nothing.
std::optional<TripExportFormat> TripExportFormatNamed(const QString& name);
// The usual file suffix, without the dot.
QString TripExportSuffix(TripExportFormat format);

// GPX 1.1: one track per trip with every position and its time (UTC).
QByteArray TripsGpx(const LogListing& listing);
// KML 2.2: per trip a placemark with its line and the facts in its description, and one for its
// start and its end point.
QByteArray TripsKml(const LogListing& listing);
// GeoJSON: a FeatureCollection of LineStrings with the trip's facts as properties.
QByteArray TripsGeoJson(const LogListing& listing);
// The driving log the Swedish Tax Agency asks for: one row per business trip with its date, the
// odometer at its start and end, the distance, where it started and went, its errand, whom it
// visited and the owner's note. UTF-8, a header, the trips CSV's quoting.
QByteArray DrivingLogCsv(const LogListing& listing, const QLocale& locale = QLocale());

QByteArray ExportTrips(const LogListing& listing, TripExportFormat format, const QLocale& locale = QLocale());
