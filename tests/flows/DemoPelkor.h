#pragma once

#include "DemoDevice.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "GnssReceiver.h"
#include "device/EepromRules.h"
#include "CommandTable.h"
#include "device/VigilnavPelkor.h"
#include "settings/FactorySettings.h"

#include <cstring>
#include <functional>
#include <memory>

// The demo's Pelkor (cameras, drive log, personal positions) on an emulator, with the installation's
// factory PIN 1234, and ways to look into and change its settings memory as the device keeps it.
struct DemoPelkor : EmulatedDevice {
    static constexpr uint16_t FactoryPin = 1234;

    DemoPelkor()
        : EmulatedDevice({}, Installation())
    {
        devicesim::ApplyProfile(emulator, devicesim::DemoProfile());
        devicesim::FillDemoDevice(emulator);
        // The owner has kept the factory's settings and PIN.
        Change([](EEPROM_data& ee) {
            ApplyFactorySettings(ee, {false, true, false, false, true, false}, true, QDateTime::currentDateTime(),
                                 FactoryPin);
            ee.pin = FactoryPin;
        });
    }

    // Every settings read after the attach's own comes back with area 2's checksum wrong, as from
    // a device whose memory fails after it was identified.
    void CorruptSettingsReadsAfterAttach()
    {
        auto reads = std::make_shared<int>(0);
        emulator.SetCommand('u', devicesim::ArgLayout::Fixed(4),
                            [reads](devicesim::DeviceState& s, const devicesim::CommandArgs& args) {
                                const auto& eeprom = devicesim::Identity(s).eeprom;
                                const size_t start = args.Le16(0);
                                const size_t count = args.Le16(2);
                                if (start + count > eeprom.size())
                                    return devicesim::Answer::Nak();
                                std::vector<uint8_t> data(eeprom.begin() + long(start),
                                                          eeprom.begin() + long(start + count));
                                if (++*reads > 1 && start <= 95 && 95 < start + count)
                                    data[95 - start] ^= 0x10;
                                return devicesim::Answer::Ack(std::move(data));
                            });
    }

    static InstallationSettings Installation()
    {
        InstallationSettings s;
        s.FactoryPin = QStringLiteral("1234");
        return s;
    }

    std::vector<uint8_t> Eeprom()
    {
        return EepromBytes(emulator);
    }

    EEPROM_data Settings() { return EepromAs<EEPROM_data>(emulator); }

    // Changes the settings memory in the device, checksums made right again.
    void Change(const std::function<void(EEPROM_data&)>& change)
    {
        emulator.WithState([&](devicesim::DeviceState& s) {
            auto& bytes = devicesim::Identity(s).eeprom;
            EEPROM_data ee;
            std::memcpy(&ee, bytes.data(), sizeof ee);
            change(ee);
            std::memcpy(bytes.data(), &ee, sizeof ee);
            const auto version = devicesim::DefaultVersion(devicesim::Family::Pelkor, AdapterKind::Maker);
            StampPelkorChecksums(std::span<uint8_t, PelkorImageSize>(bytes.data(), PelkorImageSize), version.hi,
                                 version.lo, uint16_t(bytes.size()));
        });
    }

    devicesim::GnssReceiver Receiver()
    {
        return emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Receiver(s); });
    }
};
