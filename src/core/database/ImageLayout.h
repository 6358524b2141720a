#pragma once

#include "records/Pelkor.MapData.h"

#include <QString>

#include <array>
#include <cstdint>

// Rewrites of a Pelkor image's layout, on byte buffers. state receives the image's map as it
// stands afterwards.

// Cuts out every area the device does not need (area type 4 always stays): the first such area
// of the map goes, then the map is walked again from its start, until a walk finds none. The
// areas that stay keep their order and are packed downwards; the log never moves.
bool TrimPelkorImage(uint8_t* image, uint32_t memsize, const std::array<bool, 256>& required, uint32_t flashsize,
                     PelkorFlashMapState& state, QString& error);

// Makes room for num more positions at the end of the camera area: every area above it except
// the log moves up by 10 x num bytes (the part of it that lies within the first memsize bytes),
// the room is filled with 0xFF and the camera area's Stop raised (its Records stay). The new map
// is validated before any byte moves, so a layout that would pass the end of the buffer
// (bufferSize bytes) or of the flash, or run into the log, is refused with the image untouched.
bool ReservePelkorCameraSlots(uint8_t* image, uint32_t bufferSize, uint32_t memsize, int num, uint32_t flashsize,
                              PelkorFlashMapState& state, QString& error);
