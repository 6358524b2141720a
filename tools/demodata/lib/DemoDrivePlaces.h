#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The places the demo's drive logs run between, with the answer the stand-in's reverse
// geocoding gives for them: "number;street;place name;region;country;postcode;country code".
struct DemoDrivePlace {
    const char* Key; // short name the log generator uses
    float Lat;
    float Lon;
    const char* Street;
    const char* Town;
    const char* Region;
    const char* Postcode;
};

const std::vector<DemoDrivePlace>& DemoDrivePlaces();
const DemoDrivePlace& DemoDrivePlaceNamed(const char* key);

// The reverse-geocoding answer for the place; its third field is "street, town".
QString DemoReverseGeoAnswer(const DemoDrivePlace& place);
