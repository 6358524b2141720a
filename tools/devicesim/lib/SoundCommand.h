#pragma once

#include "DeviceState.h"

#include <cstdint>
#include <vector>

namespace devicesim {

struct SoundLog {
    std::vector<uint8_t> played;
};

// The sounds the device was asked to play, in order.
std::vector<uint8_t>& PlayedSounds(DeviceState& state);

} // namespace devicesim
