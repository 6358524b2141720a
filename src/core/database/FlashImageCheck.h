#pragma once

#include "records/Pelkor.MapData.h"

#include <QString>

#include <cstdint>

// The checks a Pelkor database image must pass before it is trimmed and before it is programmed:
// every area that holds positions or references is read once, in a fixed order, and the first
// fault ends the check with its message. The image's map must already be loaded into state;
// imageSize is the number of readable bytes behind image (an area record that would lie beyond
// them is a fault, never a read past the buffer). personalCams is added to the camera records
// that must fit into the camera area and hold valid positions.
//
// An image without an ISA point area passes the ISA point checks over, like every other optional
// area: a database for a device that does not take ISA data has that area trimmed away before it
// is checked for installation. An ISA index is then checked for its size only, since no point
// can lie in any of its bands.
bool CheckPelkorImageAreas(const uint8_t* image, uint32_t imageSize, const PelkorFlashMapState& state,
                           uint32_t personalCams, QString& error);
