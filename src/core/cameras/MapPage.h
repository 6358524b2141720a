#pragma once

#include <QString>

// The vendor's map page for one position with a driving direction: "map.htm?lat=..&lng=..&h=..",
// the coordinates with 5 decimals and a full stop whatever the user's locale, the direction in
// degrees clockwise from north.
QString MapPageUrl(const QString& webServer, float lat, float lon, int heading);

// The last map page shown, so the same position and direction are not loaded again.
struct MapPosition {
    float lat = -999.0f;
    float lon = -999.0f;
    int heading = -1;

    bool operator==(const MapPosition&) const = default;
};
