#pragma once

#include "DeviceEmulator.h"
#include "device/VigilnavPelkor.h"
#include "config/InstallationSettings.h"

#include <memory>

// The installation settings with the adapter search pointed at an emulator's sysfs and dev
// folders.
InstallationSettings WithDeviceRoots(InstallationSettings installation, const devicesim::DeviceEmulator& emulator);

// Writes an installation file for a program run on the emulator, readable by its owner only:
// `text` (a vendor stand-in's settings, say), then the adapter search pointed at the emulator.
void WriteInstallationFile(const QString& path, const QString& text, const devicesim::DeviceEmulator& emulator);

// An emulated device in a temporary folder, and a device object whose port finds it through the
// ordinary adapter search. The device object's pauses end as soon as the emulator has nothing
// more to do (a test that times them puts TVigilPelkor::Sleep back). Use it as a member of a test
// fixture:
//     EmulatedDevice dev{{.family = devicesim::Family::Vigilnav}};
//     ASSERT_TRUE(dev.Open());
//     dev.device->AddVigilnavCommand('A'); ...
struct EmulatedDevice {
    // The device object works with `installation` (a vendor stand-in's, say), its adapter search
    // pointed at the emulator.
    explicit EmulatedDevice(devicesim::EmulatorOptions options = {}, const InstallationSettings& installation = {});

    devicesim::DeviceEmulator emulator;
    std::unique_ptr<TVigilPelkor> device;

    // Opens the device object's port (adapter search, then open at baud).
    bool Open(uint32_t baud = 250000);
    // Puts the emulated device straight into command mode and empties the line, so a test can
    // start exchanging commands without the attach sequence.
    void EnterCommandMode();
};
