#pragma once

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"

#include <QDate>

#include <vector>

// An emulated device of a chosen kind, and a device object that finds it, with "today" fixed so
// date corrections do not depend on the day the tests run.
struct ProfiledDevice : EmulatedDevice {
    static constexpr int TodayYear = 2026;

    explicit ProfiledDevice(const devicesim::DeviceProfile& profile = {}, devicesim::EmulatorOptions options = {})
        : EmulatedDevice(std::move(options))
    {
        devicesim::ApplyProfile(emulator, profile);
        device->Today = [] { return QDate(TodayYear, 1, 1); };
    }

    bool Attach(bool lookForOldVigilnav = true)
    {
        return device->Connect(true, true, lookForOldVigilnav, true);
    }

    std::vector<std::vector<uint8_t>> Received()
    {
        return emulator.WithState([](devicesim::DeviceState& s) { return s.received; });
    }

    std::vector<uint8_t> DeviceEeprom()
    {
        return EepromBytes(emulator);
    }

    // The port is closed and the device object knows it.
    bool Detached() const
    {
        return !device->IsConnected && !device->Port->PortOpen && device->Port->handle == -1;
    }
};

inline devicesim::EmulatorOptions VigilnavOn(AdapterKind adapter)
{
    devicesim::EmulatorOptions options;
    options.family = devicesim::Family::Vigilnav;
    options.adapter = adapter;
    return options;
}
