#pragma once

#include "TestDatabase.h"
#include "UpdateRig.h"

#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "PelkorDemoImage.h"
#include "PelkorImageBuilder.h"
#include "ZipWriter.h"

#include "device/EepromRules.h"
#include "records/Pelkor.MapData.h"

#include <QDir>

#include <cstring>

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
class UpdateFixture : public UpdateRig {
public:
    static constexpr uint16_t Reserve = 50;
    const std::vector<Personal> personal = {{57.41932f, 11.5798f, 50, 0x23}, {59.3293f, 18.0686f, 70, 0x21}, {63.8258f, 20.2630f, 90, 0x28}};

    UpdateFixture()
    {
        devicesim::DeviceProfile profile;
        profile.softwareConfig = 0x06; // cameras and drive log
        profile.logCount = 4;
        UseDevice({}, profile);
        ab().Today = [] { return QDate(2026, 3, 15); };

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

    void SetDeviceFlash(const std::vector<uint8_t>& bytes) { SetFlashStart(dev->emulator, bytes); }
    std::vector<uint8_t> DeviceFlash() { return FlashBytes(dev->emulator); }
    // The device's area map loses its areas: nothing on it can be read any more.
    void BreakMap()
    {
        std::vector<uint8_t> flash = DeviceFlash();
        flash[1] = 0;
        SetDeviceFlash(flash);
    }
    EEPROM_data DeviceEeprom() { return EepromAs<EEPROM_data>(dev->emulator); }
    void EditEeprom(const std::function<void(EEPROM_data&)>& change) { EditPelkorEeprom(dev->emulator, change); }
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

    TestDatabase newDatabase{200};
};
