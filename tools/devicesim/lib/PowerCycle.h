#pragma once

#include "DeviceState.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace devicesim {

// How the device behaves when it is told to restart.
struct RestartPlan {
    bool refuse = false;   // the Pelkor restart command is answered with NAK and nothing happens
    bool stayAway = false; // the device drops off the bus and does not come back by itself
    QString returnAs;      // it comes back under this tty name (another port); empty: the same one
    std::chrono::milliseconds offTime{300};
};

// A restart the device has agreed to: the emulator drops the adapter once the answer has left,
// and plugs it in again (booting from the flash) after the plan's time off the bus.
struct PowerCycle {
    RestartPlan plan;
    bool due = false;
    uint64_t restarts = 0;
};

// Asks for a restart as soon as the current answer is on the wire.
inline void RequestPowerCycle(DeviceState& state)
{
    state.Ext<PowerCycle>().due = true;
}

// The device's boot code: takes over a firmware image staged at the start of the flash and from
// then on identifies as that image says. A Pelkor takes an image with a good check byte, a serial
// field of 0 or its own serial and the identity block; a Vigilnav one marked ready (0xAA or 0x55,
// then 0xFF) whose check word fits, and clears the mark. True when an image was taken over.
bool TakeOverStagedFirmware(DeviceState& state);

// Whether a Vigilnav's flash starts with the ready mark of a staged image.
bool VigilnavImageStaged(DeviceState& state);

} // namespace devicesim
