#include "EmulatorFixture.h"

#include <QFile>

#include <chrono>
#include <thread>

InstallationSettings WithDeviceRoots(InstallationSettings installation, const devicesim::DeviceEmulator& emulator)
{
    installation.SysfsRoot = emulator.SysfsRoot();
    installation.DevRoot = emulator.DevRoot();
    installation.ProcRoot = emulator.ProcRoot();
    installation.SystemRoot = emulator.Root();
    return installation;
}

void WriteInstallationFile(const QString& path, const QString& text, const devicesim::DeviceEmulator& emulator)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.write(QStringLiteral("[Device]\nSysfsRoot=%1\nDevRoot=%2\nProcRoot=%3\nSystemRoot=%4\n")
                       .arg(emulator.SysfsRoot(), emulator.DevRoot(), emulator.ProcRoot(), emulator.Root())
                       .toUtf8());
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

EmulatedDevice::EmulatedDevice(devicesim::EmulatorOptions options, const InstallationSettings& installation)
    : emulator(std::move(options))
    , device(std::make_unique<TVigilPelkor>(WithDeviceRoots(installation, emulator)))
{
    // The device object's pauses last until the emulator has nothing more to do: a settling
    // pause ends once the device has taken in what was sent, a restart's watch once the adapter
    // has gone or come back. With the port open, a device talking on its own lets the pause run
    // its course, as the program counts on seeing that talk. The device object is reached
    // through its own address: its destructor detaches, and pauses, after the owner has let go.
    device->Pause = [this, object = device.get()](uint32_t ms) {
        emulator.AwaitQuiet(std::chrono::milliseconds(ms), object->Port && object->Port->PortOpen);
    };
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
