#include "EmulatorFixture.h"

#include <chrono>
#include <thread>

ScopedDeviceRoots::ScopedDeviceRoots(const devicesim::DeviceEmulator& emulator)
    : previous(InstallationSettings::Current())
{
    InstallationSettings settings = previous;
    settings.SysfsRoot = emulator.SysfsRoot();
    settings.DevRoot = emulator.DevRoot();
    InstallationSettings::SetCurrent(settings);
}

ScopedDeviceRoots::~ScopedDeviceRoots()
{
    InstallationSettings::SetCurrent(previous);
}

EmulatedDevice::EmulatedDevice(devicesim::EmulatorOptions options)
    : emulator(std::move(options))
    , roots(emulator)
    , device(std::make_unique<TVigilPelkor>())
{
}

bool EmulatedDevice::Open(uint32_t baud)
{
    return device->Port->OpenPort(baud);
}

void EmulatedDevice::EnterCommandMode()
{
    emulator.WithState([](devicesim::DeviceState& state) { state.commandMode = true; });
    // A line of normal output may still be on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    device->ClearReceiveBuffer();
}
