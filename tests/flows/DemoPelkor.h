#pragma once

#include "DemoDevice.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "GnssReceiver.h"
#include "device/EepromRules.h"
#include "device/VigilnavPelkor.h"

#include <cstring>
#include <functional>

// The demo's Pelkor (cameras, drive log, personal positions) on an emulator, with the installation's
// factory PIN 1234, and ways to look into and change its settings memory as the device keeps it.
struct DemoPelkor : EmulatedDevice {
    static constexpr uint16_t FactoryPin = 1234;

    DemoPelkor()
        : EmulatedDevice({}, Installation())
    {
        devicesim::ApplyProfile(emulator, devicesim::DemoProfile());
        devicesim::FillDemoDevice(emulator);
    }

    static InstallationSettings Installation()
    {
        InstallationSettings s;
        s.FactoryPin = QStringLiteral("1234");
        return s;
    }

    std::vector<uint8_t> Eeprom()
    {
        return emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Identity(s).eeprom; });
    }

    EEPROM_data Settings()
    {
        EEPROM_data ee;
        const std::vector<uint8_t> bytes = Eeprom();
        std::memcpy(&ee, bytes.data(), sizeof ee);
        return ee;
    }

    // Changes the settings memory in the device, checksums made right again (unless told not to).
    void Change(const std::function<void(EEPROM_data&)>& change, bool stamp = true)
    {
        emulator.WithState([&](devicesim::DeviceState& s) {
            auto& bytes = devicesim::Identity(s).eeprom;
            EEPROM_data ee;
            std::memcpy(&ee, bytes.data(), sizeof ee);
            change(ee);
            std::memcpy(bytes.data(), &ee, sizeof ee);
            if (stamp) {
                const auto version = devicesim::DefaultVersion(devicesim::Family::Pelkor, AdapterKind::Maker);
                StampPelkorChecksums(std::span<uint8_t, PelkorImageSize>(bytes.data(), PelkorImageSize), version.hi,
                                     version.lo, uint16_t(bytes.size()));
            }
        });
    }

    devicesim::GnssReceiver Receiver()
    {
        return emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Receiver(s); });
    }
};
