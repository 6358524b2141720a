#pragma once

#include <QString>

#include <cstdint>

// The four bearing bits of a position: bit 0 north, 1 east, 2 south, 3 west. Only the low four
// bits of the argument count; a combination that names no direction is "ogiltig".
QString BearingBitsToName(uint8_t Bearing);
// Degrees clockwise from north, -1 for an invalid combination.
float BearingToDegrees(uint8_t charbear);
// Direction index 0..7 of the map export, 0 for an invalid combination.
int GetXmlBearing(uint8_t b);
