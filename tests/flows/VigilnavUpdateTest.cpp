#include "UpdateRig.h"

#include "FlashMemory.h"
#include "ZipWriter.h"

#include "cameras/PersonalCams.h"
#include "records/Pic32.h"
#include "database/RecordConversions.h"
#include "flash/DeviceBackup.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

// A Vigilnav behind the maker's interface with positions of its own among its records, updated
// from the vendor's Vigilnav archive.
class VigilnavUpdate : public UpdateRig {
public:
    VigilnavUpdate()
    {
        UseDevice({.family = devicesim::Family::Vigilnav}, {});

        // The vendor's archive: twenty positions in Sweden.
        QByteArray records;
        for (int i = 0; i < 20; ++i) {
            FileRecord r = KameraPosToFileRecord(KameraPos{56.0f + 0.1f * float(i), 14.0f, 80, 0x02});
            r.Flags = 0x01;
            records.append(reinterpret_cast<const char*>(&r), sizeof r);
            database.push_back(r);
        }
        vendor.Serve(QStringLiteral("quibbel/Vigilnav.zip"), BuildZip({{QStringLiteral("Vigilnav.OUT"), records}}));

        // The device: its own header settings and 120 records, three of them personal.
        device.MaxPos = 120;
        device.ConfigBits.Data = 0x09;
        device.DisplayMode = 2;
        device.Brightness = 128;
        device.MemoryType = 5;
        device.CheckNumber = 0xCAFEBABE;
        device.TimeBeforeWarning = 12;
        device.LoadedWithVer = 7;
        dev->emulator.WithState([&](devicesim::DeviceState& s) {
            auto& flash = devicesim::Flash(s).bytes;
            std::memcpy(flash.data(), &device, sizeof device);
            for (int i = 0; i < 120; ++i) {
                const MemPos m = StoredPosition(58.0f + 0.01f * float(i), 12.0f, i == 10 || i == 50 || i == 90);
                std::memcpy(flash.data() + 16 + 10 * i, &m, sizeof m);
            }
        });
        ask.personal = {true, PersonalCamsKeep::Keep, PersonalCamsExport::DontSave, 0};
    }
    std::vector<uint8_t> Flash(size_t count)
    {
        return dev->emulator.WithState([&](devicesim::DeviceState& s) {
            const auto& bytes = devicesim::Flash(s).bytes;
            return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(count));
        });
    }

    std::vector<FileRecord> database;
    CFG device{};
};

TEST_F(VigilnavUpdate, KeptPositionsFollowTheDatabaseAndTheDeviceKeepsItsSettings)
{
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(ask.asked, QStringList{QStringLiteral("egna positioner: 3, reserv 0 (dold)")});
    EXPECT_EQ(settings.PersonalCams(), 50) << "the hidden reservation field leaves the Pelkor count alone";
    EXPECT_FALSE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Reserverar minne")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Uppdatering slutförd"));

    const std::vector<uint8_t> flash = Flash(16 + 23 * 10);
    CFG header;
    std::memcpy(&header, flash.data(), sizeof header);
    EXPECT_EQ(header.MaxPos, 23);
    EXPECT_EQ(header.ConfigBits.Data, device.ConfigBits.Data);
    EXPECT_EQ(header.DisplayMode, device.DisplayMode);
    EXPECT_EQ(header.Brightness, device.Brightness);
    EXPECT_EQ(header.CheckNumber, device.CheckNumber);
    EXPECT_EQ(header.TimeBeforeWarning, device.TimeBeforeWarning);
    EXPECT_EQ(header.LoadedWithVer, 22) << "from the image";
    for (int i = 0; i < 20; ++i) {
        MemPos m;
        std::memcpy(&m, flash.data() + 16 + 10 * i, sizeof m);
        EXPECT_FLOAT_EQ(Pic32ToFloat(m.lat), Pic32ToFloat(database[size_t(i)].Latitude));
        EXPECT_EQ(m.memflags & 0x20, 0) << "database positions are never personal";
    }
    const int personal[] = {10, 50, 90};
    for (int k = 0; k < 3; ++k) {
        MemPos m;
        std::memcpy(&m, flash.data() + 16 + 10 * (20 + k), sizeof m);
        EXPECT_FLOAT_EQ(Pic32ToFloat(m.lat), 58.0f + 0.01f * float(personal[k]));
        EXPECT_EQ(m.memflags, 0x23);
    }
}

// A coordinate that is no number is damage to the database, not an error of the program: the
// update says so and asks whether to replace it; without an answer nothing is written.
TEST_F(VigilnavUpdate, AnUnreadableCoordinateIsReportedAsADamagedDatabase)
{
    dev->emulator.WithState([](devicesim::DeviceState& s) {
        devicesim::Flash(s).bytes[16 + 10 * 50] = 0xFF; // the exponent of a personal latitude: not a number
        s.received.clear();
    });
    EXPECT_FALSE(Run());
    EXPECT_FALSE(dev->device->Connection.IsConnected);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Fel vid utläsning av egna kamerapositioner")));
    EXPECT_TRUE(log.lines.contains(DamagedDatabaseLine(ab()))) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(DamagedDatabaseLine(ab()).contains(QStringLiteral("position 51 av 120")));
    EXPECT_EQ(ask.asked, QStringList{QStringLiteral("fråga: Befintlig databas är troligen skadad, vill du försöka ersätta den med en ny?")});
    EXPECT_EQ(log.lines.last(), QStringLiteral("Operationen avbruten"));
    EXPECT_FALSE(dev->emulator.WithState([](devicesim::DeviceState& s) {
        return std::any_of(s.received.begin(), s.received.end(), [](const auto& c) { return c[0] == 'G'; });
    }));
}

// A header naming a memory type the model does not have: nothing is written before the owner
// agrees to replace the database, and then only after the device's memory has been copied.
TEST_F(VigilnavUpdate, AHeaderOfTheWrongMemoryTypeIsRenewedOnlyOnceTheOwnerAgrees)
{
    device.MemoryType = 2;
    dev->emulator.WithState([&](devicesim::DeviceState& s) {
        std::memcpy(devicesim::Flash(s).bytes.data(), &device, sizeof device);
        s.received.clear();
    });
    const std::vector<uint8_t> before = Flash(16 + 120 * 10);
    auto written = [&] {
        return dev->emulator.WithState([](devicesim::DeviceState& s) {
            return std::any_of(s.received.begin(), s.received.end(), [](const auto& c) { return c[0] == 'G'; });
        });
    };

    ask.yesNo = {false};
    EXPECT_FALSE(Run());
    EXPECT_FALSE(written());
    EXPECT_EQ(Flash(before.size()), before);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Egna kamerapositioner kan inte läsas: enhetens minnestyp är okänd")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Operationen avbruten"));

    ask = {};
    ask.yesNo = {true};
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    const QStringList copies = QDir(home.filePath(QStringLiteral("data/pelkorloader")))
                                   .entryList({QStringLiteral("enhetens-minne-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile file(home.filePath(QStringLiteral("data/pelkorloader/") + copies[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    DeviceBackup copy;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(file.readAll(), copy, error)) << qPrintable(error);
    EXPECT_EQ(copy.Flash.left(16), QByteArray(reinterpret_cast<const char*>(before.data()), 16)) << "the header as it was";

    CFG header;
    const std::vector<uint8_t> after = Flash(16);
    std::memcpy(&header, after.data(), sizeof header);
    EXPECT_EQ(header.MemoryType, 5);
    EXPECT_EQ(header.MaxPos, 20) << "the database's positions, none kept from a header that described none";
}

// An old unit whose header names no memory type has no known flash size: once the owner agrees,
// the memory test finds the type and writes it, and the next update can use it.
TEST_F(VigilnavUpdate, AnOldUnitOfUnknownMemoryTypeLearnsItOnceTheOwnerAgrees)
{
    devicesim::DeviceProfile model1;
    model1.verHi = 0;
    model1.verLo = 9;
    model1.ftdiFlashPages = 2048;
    UseDevice({.family = devicesim::Family::Vigilnav, .adapter = AdapterKind::Ftdi}, model1);
    device.MemoryType = 0;
    dev->emulator.WithState([&](devicesim::DeviceState& s) {
        std::memcpy(devicesim::Flash(s).bytes.data(), &device, sizeof device);
    });

    ask.yesNo = {true};
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Enhetens minnestyp är nu bestämd, starta uppdateringen igen."))
        << qPrintable(log.lines.join(QLatin1Char('\n')));
    CFG header;
    const std::vector<uint8_t> after = Flash(16);
    std::memcpy(&header, after.data(), sizeof header);
    EXPECT_EQ(header.MemoryType, 2) << "a 64 KiB part that does not wrap";
    EXPECT_EQ(header.MaxPos, 0);
}
