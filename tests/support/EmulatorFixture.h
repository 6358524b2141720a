#pragma once

#include "DeviceEmulator.h"
#include "device/VigilnavPelkor.h"
#include "net/InstallationSettings.h"

#include <memory>

// Points the process-wide installation settings at an emulator's sysfs and dev folders for as
// long as it lives, then puts the previous settings back.
class ScopedDeviceRoots {
public:
    explicit ScopedDeviceRoots(const devicesim::DeviceEmulator& emulator);
    ~ScopedDeviceRoots();
    ScopedDeviceRoots(const ScopedDeviceRoots&) = delete;
    ScopedDeviceRoots& operator=(const ScopedDeviceRoots&) = delete;

private:
    InstallationSettings previous;
};

// An emulated device in a temporary folder, and a device object whose port finds it through the
// ordinary adapter search. Use it as a member of a test fixture:
//     EmulatedDevice dev{{.family = devicesim::Family::Vigilnav}};
//     ASSERT_TRUE(dev.Open());
//     dev.device->AddVigilnavCommand('A'); ...
struct EmulatedDevice {
    explicit EmulatedDevice(devicesim::EmulatorOptions options = {});

    devicesim::DeviceEmulator emulator;
    ScopedDeviceRoots roots;
    std::unique_ptr<TVigilPelkor> device;

    // Opens the device object's port (adapter search, then open at baud).
    bool Open(uint32_t baud = 250000);
    // Puts the emulated device straight into command mode and empties the line, so a test can
    // start exchanging commands without the attach sequence.
    void EnterCommandMode();
};
