#pragma once

#include "ScriptedInteraction.h"
#include "TestDatabase.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "PelkorDemoImage.h"
#include "PelkorImageBuilder.h"
#include "VendorFixture.h"
#include "ZipWriter.h"

#include "app/UserSettings.h"
#include "flows/DatabaseUpdateFlow.h"
#include "device/EepromRules.h"
#include "records/Pelkor.MapData.h"
#include "net/FtpClient.h"
#include "net/HttpClient.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

// What the device holds behind the new database's cameras: the kept positions, then the
// reserved empty slots.
inline std::vector<uint8_t> Behind(const std::vector<Personal>& kept, uint32_t reserved)
{
    std::vector<uint8_t> bytes = Encode(kept);
    bytes.resize(bytes.size() + 10 * reserved, 0xFF);
    return bytes;
}

// The first address where the flash differs from the expected image, -1 when it holds it.
inline long FirstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& flash)
{
    const auto at = std::mismatch(expected.begin(), expected.end(), flash.begin());
    return at.first == expected.end() ? -1 : long(at.first - expected.begin());
}

// A Pelkor with cameras and a drive log holding an older database with personal positions, the
// vendor's stand-in offering a newer one, and the update flow between them with a scripted user.
class UpdateFixture : public ::testing::Test {
public:
    static constexpr uint16_t Reserve = 50;
    const std::vector<Personal> personal = {{57.41932f, 11.5798f, 50, 0x23}, {59.3293f, 18.0686f, 70, 0x21}, {63.8258f, 20.2630f, 90, 0x28}};

    UpdateFixture()
    {
        dev.emplace(devicesim::EmulatorOptions{}, vendor.Installation());
        devicesim::DeviceProfile profile;
        profile.softwareConfig = 0x06; // cameras and drive log
        profile.logCount = 4;
        devicesim::ApplyProfile(dev->emulator, profile);
        dev->device->Today = [] { return QDate(2026, 3, 15); };
        ab().WebServer = vendor.Server().WebServer();
        ab().Http = &http;
        ab().ftp = &ftp;
        ab().SetReporting(&log);

        dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        settings.emplace(home.filePath(QStringLiteral("PelkorLoader.ini")));

        // The device: the old database with the personal positions and 60 free slots behind its
        // cameras, and a drive log of recognisable bytes at the top.
        std::vector<uint8_t> behind = Encode(personal);
        behind.resize(behind.size() + 600, 0xFF);
        std::vector<uint8_t> flash = TestDatabase(150, 56.0f).Image(behind, TestDatabase::FlashSize);
        for (uint32_t i = TestDatabase::LogStart; i < TestDatabase::LogStart + 4 * 19; ++i)
            flash[i] = uint8_t(i * 7);
        SetDeviceFlash(flash);
        EditEeprom([&](EEPROM_data& ee) { ee.PersonalCamPos = uint16_t(personal.size()); });

        ServeDatabases({{QStringLiteral("Norden.bin"), QStringLiteral("Norden 2026-03")}});
        ask.personal = {true, PersonalCamsKeep::Keep, PersonalCamsExport::DontSave, Reserve};
    }

    ~UpdateFixture() override { qputenv("XDG_DATA_HOME", dataHome); }

    TVigilPelkor& ab() { return *dev->device; }

    bool Run()
    {
        DatabaseUpdateFlow flow(ab(), log, ask, *settings);
        return flow.Run();
    }

    // Offers each (file, description) as one "DB" line with an archive holding the new database.
    void ServeDatabases(const std::vector<std::pair<QString, QString>>& offers)
    {
        QByteArray control = "; databaser\r\n";
        int n = 1;
        for (const auto& [file, description] : offers) {
            control += DbLine(file, n);
            control += QStringLiteral("NAME_DB %1 %2\r\n").arg(n, 2, 16, QLatin1Char('0')).arg(description).toLatin1();
            const std::vector<uint8_t> image = newDatabase.Image();
            vendor.Serve(QStringLiteral("pelkor/") + QString(file).replace(QStringLiteral(".bin"), QStringLiteral(".zip")),
                         BuildZip({{file, QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()))}}));
            ++n;
        }
        vendor.Serve(QStringLiteral("pelkor.txt"), control);
    }

    void SetDeviceFlash(const std::vector<uint8_t>& bytes)
    {
        dev->emulator.WithState([&](devicesim::DeviceState& s) {
            std::copy(bytes.begin(), bytes.end(), devicesim::Flash(s).bytes.begin());
        });
    }
    std::vector<uint8_t> DeviceFlash()
    {
        return dev->emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Flash(s).bytes; });
    }
    EEPROM_data DeviceEeprom()
    {
        EEPROM_data ee{};
        dev->emulator.WithState([&](devicesim::DeviceState& s) {
            const auto& bytes = devicesim::Identity(s).eeprom;
            std::memcpy(&ee, bytes.data(), std::min<size_t>(bytes.size(), sizeof ee));
        });
        return ee;
    }
    void EditEeprom(const std::function<void(EEPROM_data&)>& change)
    {
        dev->emulator.WithState([&](devicesim::DeviceState& s) {
            auto& bytes = devicesim::Identity(s).eeprom;
            EEPROM_data ee{};
            std::memcpy(&ee, bytes.data(), std::min<size_t>(bytes.size(), sizeof ee));
            change(ee);
            StampPelkorChecksums(ee._byte(), 2, 1, uint16_t(bytes.size()));
            std::memcpy(bytes.data(), &ee, std::min<size_t>(bytes.size(), sizeof ee));
        });
    }
    // Whether any command that changes the device's flash or settings memory was sent.
    bool DeviceWritten()
    {
        return dev->emulator.WithState([](devicesim::DeviceState& s) {
            for (const auto& command : s.received)
                if (command[0] == 'd' || command[0] == 'f' || command[0] == 't')
                    return true;
            return false;
        });
    }
    QStringList Backups() const
    {
        return QDir(home.filePath(QStringLiteral("data/pelkorloader"))).entryList(QDir::Files);
    }

    VendorFixture vendor;
    std::optional<EmulatedDevice> dev;
    THttpClient http{vendor.Net()};
    TFtpClient ftp{vendor.Net()};
    RecordingSink log;
    ScriptedInteraction ask;
    QTemporaryDir home;
    std::optional<UserSettings> settings;
    QByteArray dataHome;
    TestDatabase newDatabase{200};
};
