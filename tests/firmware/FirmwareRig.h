#pragma once

#include "DataHome.h"
#include "DemoFirmware.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "RecordingSink.h"
#include "VendorFixture.h"

#include "device/VigilnavPelkor.h"
#include "flows/VendorClients.h"

#include <QTemporaryDir>

#include <optional>

// The serial numbers the emulated devices report unless told otherwise.
constexpr uint64_t PelkorSerial = 0x0012345678ABCDEFull;
constexpr uint32_t VigilnavSerial = 104729;

// An emulated device of one family and the vendor's stand-in, wired as the programs wire them
// (web client and REST connection on the device object), with the user's data folder in a
// temporary folder. The device restarts quickly.
class FirmwareRig {
public:
    explicit FirmwareRig(devicesim::Family family, const devicesim::DeviceProfile& profile = {})
    {
        dev.emplace(devicesim::EmulatorOptions{.family = family}, vendor.Installation());
        devicesim::ApplyProfile(dev->emulator, profile);
        devicesim::RestartPlan quick;
        quick.offTime = std::chrono::milliseconds(200);
        dev->emulator.SetRestartPlan(quick);
        GiveVendorClients(ab());
        ab().SetReporting(&log);
    }
    FirmwareRig(const FirmwareRig&) = delete;
    FirmwareRig& operator=(const FirmwareRig&) = delete;

    TVigilPelkor& ab() { return *dev->device; }
    devicesim::DeviceEmulator& emulator() { return dev->emulator; }
    bool Attach() { return ab().Connect(true, true, false, true); }

    // The Pelkor firmware the REST method names for this hardware code, each file served.
    void ServePelkor(const QString& hardwareCode, const std::vector<std::pair<QString, QByteArray>>& files)
    {
        vendorsim::RestData data = vendor.Server().CurrentRestData();
        QStringList names;
        for (const auto& [name, bytes] : files) {
            names << name;
            if (!bytes.isNull())
                vendor.Serve(QStringLiteral("pelkor/") + name, bytes);
        }
        data.FirmwareByHardware[hardwareCode] = names;
        vendor.Server().SetRestData(data);
    }

    std::vector<uint8_t> Flash() { return FlashBytes(emulator()); }
    void SetFlash(const std::vector<uint8_t>& bytes) { SetFlashStart(emulator(), bytes); }
    // Whether any command that writes the flash or a memory was sent.
    bool DeviceWritten()
    {
        return emulator().WithState([](devicesim::DeviceState& s) {
            for (const auto& command : s.received)
                if (command[0] == 'd' || command[0] == 'f' || command[0] == 't' || command[0] == 'G' || command[0] == 'I')
                    return true;
            return false;
        });
    }
    QString Log() const { return log.lines.join(QLatin1Char('\n')); }

    VendorFixture vendor;
    std::optional<EmulatedDevice> dev;
    RecordingSink log;
    QTemporaryDir home;
    DataHome dataHome{home.filePath(QStringLiteral("data")).toLocal8Bit()};
};
