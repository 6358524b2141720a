#pragma once

#include <QByteArray>

namespace vendorsim {

// The stand-in's "map.htm": a page that needs no internet. It draws the country outlines the
// program carries for its country lookup and marks what its query names: one position
// ("?lat=..&lng=..", with "&h=.." an arrow for the driving direction in degrees clockwise from
// north) or a trip from its start to its end ("?lat1=..&lng1=..&lat2=..&lng2=..").
QByteArray OfflineMapPage();

} // namespace vendorsim
