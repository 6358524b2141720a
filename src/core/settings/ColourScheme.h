#pragma once

#include "records/EepromData.h"

#include <array>

// The colour thresholds of the ten speed-limit rows (30 and below, 40, ... 110, 120 and above).
enum class ColourScheme { Economic, Standard, Sport, Own };

using SpeedLimitTable = std::array<SpeedLimitRow, 10>;

// The rows of a preset; Own has none and gives the standard rows.
SpeedLimitTable PresetSpeedLimits(ColourScheme scheme);
// Writes a preset's rows into the image; the suppression bits are left as they are.
void ApplyColourScheme(EEPROM_data& ee, ColourScheme scheme);
// A table matching a preset is that preset only while no row's speeding sound is suppressed
// (flags6, flags7 bits 0-1); anything else is an own scheme.
ColourScheme RecogniseColourScheme(const EEPROM_data& ee);
