#pragma once

#include "CommandTable.h"

#include <cstdint>
#include <vector>

namespace devicesim {

// A planned misbehaviour for the answer to one command, counted over all commands the device
// receives (1 = the first command after the fault was planned).
struct AnswerFault {
    enum class Kind {
        Nak,      // the status byte becomes NAK and "*c" then reports flags
        Drop,     // no answer at all
        Corrupt,  // the wire byte at index becomes value
        Truncate, // only the first keep wire bytes are sent
    };
    Kind kind = Kind::Drop;
    uint64_t onCommand = 0;
    uint8_t flags = 0;
    size_t index = 0;
    uint8_t value = 0;
    size_t keep = 0;
};

// Applies a fault to the answer bytes as they go on the wire (after the Vigilnav hex encoding).
void ApplyFault(const AnswerFault& fault, DeviceState& state, std::vector<uint8_t>& wire);

} // namespace devicesim
