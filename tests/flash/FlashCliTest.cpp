// pelkorloader-cli flash-map and backup, run as programs against an emulated Pelkor.
#include "CliRun.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "QtPrinters.h"

#include "flash/DeviceBackup.h"
#include "records/Pelkor.MapData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 528 * 8192 = 4325376 bytes, the flash size the map areas and backup ranges below assume.
constexpr uint32_t FlashSize = 528 * 8192;
// The log area is the last 64 KiB, starting at 4259840.
constexpr uint32_t LogStart = FlashSize - 0x10000;

// A Pelkor whose flash holds a camera area up to 5000 and a log area at the top, under a bytes
// pattern, for the program to find through installation settings of its own.
class FlashCli : public testing::Test {
protected:
    FlashCli()
    {
        devicesim::ApplyProfile(device.emulator, {});
        PelkorFlashMapState map;
        map.PelkorFlashMap[0] = {PelkorArea::Cam, {true, 162, 5000, 400, 0}};
        map.PelkorFlashMap[1] = {PelkorArea::Log, {true, LogStart, FlashSize - 1, 12, 1}};
        device.emulator.WithState([&](devicesim::DeviceState& s) {
            auto& bytes = devicesim::Flash(s).bytes;
            // The i / 528 term changes the pattern from page to page; the map written next
            // replaces the start of it.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = uint8_t(i * 11 + i / 528);
            WritePelkorFlashMap(map, bytes.data());
        });
        // The installation file points the CLI at this emulator, and every run passes it with
        // --installation.
        installation = device.emulator.WriteInstallationFile();
    }

    CliRun run(const QStringList& command)
    {
        // PELKORLOADER_CLI_PATH is run as a separate process, with the installation option placed
        // before the command.
        return RunCli(QStringLiteral(PELKORLOADER_CLI_PATH), QStringList{QStringLiteral("--installation"), installation} + command);
    }

    std::vector<uint8_t> flash(uint32_t address, uint32_t count)
    {
        return device.emulator.WithState([&](devicesim::DeviceState& s) {
            const auto& bytes = devicesim::Flash(s).bytes;
            // Reads the emulator's flash directly, not through the CLI, so it can be compared with
            // what the CLI saved.
            return std::vector<uint8_t>(bytes.begin() + address, bytes.begin() + address + count);
        });
    }

    EmulatedDevice device;
    QString installation;
    QTemporaryDir folder;
};

TEST_F(FlashCli, ListsTheMapOfTheDevice)
{
    const CliRun listed = run({QStringLiteral("flash-map")});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out.value(0), QStringLiteral("Söker efter enhet..."));
    // The camera area ends at 5000, so free space is counted from 5001 up to the byte before the
    // log start.
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Antal byte ledigt minne i flash: %1").arg(LogStart - 1 - 5001)));
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Flashdata (Fartkameror) har följande data:")));
    // 001388 is 5000 in hex, the end of the camera area.
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Slut adress: 001388")));
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Flashdata (Allow), saknas")));

    // Zeroing byte 1 breaks the map, so flash-map exits with 1 and ends on the invalid-content
    // message.
    device.emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).bytes[1] = 0; });
    const CliRun broken = run({QStringLiteral("flash-map")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.out.value(broken.out.size() - 1), QStringLiteral("Ogiltigt innehåll i flashminnet"));
}

TEST_F(FlashCli, BackupHoldsIdentityUsedFlashAndEeprom)
{
    const QString path = folder.filePath(QStringLiteral("enhet.backup"));
    const CliRun done = run({QStringLiteral("backup"), path});
    ASSERT_EQ(done.exitCode, 0) << done.out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(done.out.value(done.out.size() - 1), QStringLiteral("Säkerhetskopian är sparad i ") + path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    DeviceBackup backup;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(file.readAll(), backup, error)) << error.toStdString();
    EXPECT_TRUE(backup.UnitName.startsWith(QStringLiteral("Pelkor")));
    // The test expects this name for the 528 x 8192 flash.
    EXPECT_EQ(backup.MemoryType, QStringLiteral("32Mbit"));
    EXPECT_EQ(backup.Serial, devicesim::DeviceProfile{}.serial);
    EXPECT_EQ(backup.FlashSize, FlashSize);
    // The backup keeps only used flash: bytes 0 to 5000, through the camera area's end, at offset
    // 0, and the whole log area right after them at offset 5001. The gap between the two is left
    // out.
    ASSERT_EQ(backup.FlashRanges, (std::vector<FlashBlock>{{0, 0, 5001}, {LogStart, 5001, FlashSize - LogStart}}));
    const auto head = flash(0, 5001);
    const auto log = flash(LogStart, FlashSize - LogStart);
    // Flash is the two ranges joined in that order.
    EXPECT_EQ(backup.Flash, QByteArray(reinterpret_cast<const char*>(head.data()), 5001)
                                + QByteArray(reinterpret_cast<const char*>(log.data()), qsizetype(log.size())));
    const auto eeprom = EepromBytes(device.emulator);
    EXPECT_EQ(backup.Eeprom, QByteArray(reinterpret_cast<const char*>(eeprom.data()), qsizetype(eeprom.size())));
}

TEST_F(FlashCli, AFailedReadWritesNoBackup)
{
    const QString path = folder.filePath(QStringLiteral("enhet.backup"));
    // 22 is twice the eleven tries a block gets, so neither read at address 0 can succeed.
    device.emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).faults.wrongChecksums.push_back({0, 22}); }); // the map read, then the whole-flash read
    const CliRun failed = run({QStringLiteral("backup"), path});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out.value(failed.out.size() - 1), QStringLiteral("Säkerhetskopieringen misslyckades"));
    // A failed read leaves no file at the path.
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
