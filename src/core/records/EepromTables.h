#pragma once

#include "records/FlagByte.h"

#include <array>
#include <cstdint>

// Code tables of the settings image, shared by the editor and the information readout.

// BL_VerHi: the major version of the loader program that installed the database, and which
// program it was (an index into LoaderProgramNames).
constexpr FlagGroup LoaderMajorVersion{0, 6};
constexpr FlagGroup LoaderProgramKind{6, 2};
constexpr std::array<const char*, 4> LoaderProgramNames{"Solvarp Loader", "PelkorLoader", "Logger", "MacPelkor"};

// Sounds 0..9 of the sound bytes (offsets 68-73).
constexpr std::array<const char*, 10> SoundNames{"Ringsignal", "Sirén",       "Tick",        "Vissla Upp",
                                                 "Vissla Ned", "Tidssignal",  "3 pip",       "2 tons ljud",
                                                 "4 toner ned", "4 toner upp"};

// Display modes 0..8 (DisplayMode, and the hide bits of flags3 and flags4 bit 0).
constexpr std::array<const char*, 9> DisplayModeNames{"OFF", "SPE", "BER", "SAT", "ALT", "TR", "BAT", "DIF", "ISA"};

// Serial rates 0..4 of gps_baud and wifi_baud, bit/s.
constexpr std::array<uint32_t, 5> SerialRates{9600, 19200, 38400, 57600, 115200};
