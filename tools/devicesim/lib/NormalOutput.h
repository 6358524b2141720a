#pragma once

#include <cstdint>
#include <string>

namespace devicesim {

// One line of the text a Pelkor sends while it is not in command mode: a position sentence from
// its GPS receiver, numbered so that consecutive lines differ.
std::string NormalOutputLine(uint64_t number);

} // namespace devicesim
