#pragma once

#include "DeviceState.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace devicesim {

// The memories of an emulated device that can outlive the emulator in a file, so a demo device
// keeps its flash and EEPROM between runs. Each memory registers itself by name from the file
// that owns it:
//     static devicesim::MemoryRegistration flash("flash", [](devicesim::DeviceState& s) { return &Flash(s).bytes; });
using MemoryAccess = std::function<std::vector<uint8_t>*(DeviceState& state)>;

struct MemoryRegistration {
    MemoryRegistration(const char* name, MemoryAccess access);
};

// Writes every registered memory to path (replacing it whole, never half-written).
bool SaveDeviceMemory(DeviceState& state, const QString& path, QString& error);
// Loads the memories the file holds. A memory whose size differs from the device's (another
// model) is refused and nothing is loaded; memories the file lacks keep their contents.
bool LoadDeviceMemory(DeviceState& state, const QString& path, QString& error);

} // namespace devicesim
