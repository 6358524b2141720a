#pragma once

#include <QByteArray>

namespace vendorsim {

// A PNG image of a direction arrow pointing up (north), size x size pixels, white with a dark
// outline on a transparent ground: the placemark icon of the KML export, which a globe viewer
// turns to each position's driving direction.
QByteArray TrackArrowPng(int size = 32);

} // namespace vendorsim
