#pragma once

#include "DeviceState.h"

#include <QString>

#include <chrono>
#include <cstddef>

namespace devicesim {

// What the USB adapter adds to an answer on its way to the computer. An FTDI chip sends what
// the device gave it in USB packets of 64 bytes, two of them its own status: each full packet
// leaves at once, the rest waits until the chip's latency timer runs out. The maker's own
// interface sends at once.
struct AdapterLatency {
    static constexpr size_t PacketPayload = 62;
    // The emulated adapter's latency_timer attribute, read at every answer so that a change
    // made while the device runs counts from the next answer on; empty for the maker's interface.
    QString timerPath;
};

// How long an answer of answerWire bytes is held by the adapter the device sits behind
// (state.Ext<AdapterLatency>()): the latency timer when the answer ends in a part packet, the
// timer's default while its attribute is missing or unreadable, nothing otherwise.
std::chrono::microseconds AnswerHold(DeviceState& state, size_t answerWire);

} // namespace devicesim
