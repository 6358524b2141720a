#include "EmulatorFixture.h"

#include <chrono>
#include <thread>

InstallationSettings WithDeviceRoots(InstallationSettings installation, const devicesim::DeviceEmulator& emulator)
{
    installation.SysfsRoot = emulator.SysfsRoot();
    installation.DevRoot = emulator.DevRoot();
    return installation;
}

EmulatedDevice::EmulatedDevice(devicesim::EmulatorOptions options, const InstallationSettings& installation)
    : emulator(std::move(options))
    , device(std::make_unique<TVigilPelkor>(WithDeviceRoots(installation, emulator)))
{
    // A restart takes as long as the emulator's plan for it; the watch for the device's return
    // and the settling after it add no time of their own.
    device->RestartWait = [this](uint32_t ms) { emulator.AwaitRestartStep(std::chrono::milliseconds(ms)); };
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
