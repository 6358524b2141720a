#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A point read from a file the owner brings (waypoints, a spreadsheet, map placemarks, map data),
// before it becomes a personal position. Readers are pure: bytes in, points and reasons out.
struct ImportedPoint {
    int number = 0; // the point's place in the file, from 1 (for CSV its line)
    QString name;
    double lat = 0;
    double lon = 0;
    int speed = 0;       // km/h; 0 when the file gives none
    uint8_t bearing = 0; // bearing bits of one of the eight sectors; 0 when the file gives none
    // Where the point came from, kept with the position: "OpenStreetMap node 123" for map data.
    QString source;
};

// A point of the file that will not be imported, and why (a Swedish sentence for the owner).
struct SkippedPoint {
    int number = 0;
    QString name;
    QString reason;
};

struct ImportedPoints {
    std::vector<ImportedPoint> points;
    std::vector<SkippedPoint> skipped;
    // Set when the file as a whole cannot be read (not XML, no header ...); then nothing else is.
    QString error;
};

// The source text of points taken from OpenStreetMap data, kept in their description.
inline const QString OpenStreetMapAttribution = QStringLiteral("© OpenStreetMap contributors, ODbL");

// Values as files write them. Each gives nothing when the text says nothing usable.
namespace PointValues {
// A decimal number with a point or a comma.
std::optional<double> Decimal(QString text);
// A speed in km/h: "50", "50 km/h", "50 mph" (converted), "50;30" (the first); nothing for
// "none", "signals" and other words. A number beyond what a record holds (255) is given as is,
// for the caller to refuse.
std::optional<int> Speed(const QString& text);
// A driving direction as the bearing bits of the nearest of the eight sectors: degrees clockwise
// from north ("45", "292.5") or compass points ("N", "NE", "SSW", "nordost", "öst").
std::optional<uint8_t> Direction(const QString& text);
// The sector bits for degrees clockwise from north.
uint8_t SectorOf(double degrees);
// The initial great-circle bearing from one point to another, in degrees 0..360.
double BearingBetween(double lat1, double lon1, double lat2, double lon2);
} // namespace PointValues

// Checks a point read and either adds it to what was read or records why it is skipped: a
// position the device could not use, a speed no record can hold.
void AcceptPoint(ImportedPoints& read, ImportedPoint point);
