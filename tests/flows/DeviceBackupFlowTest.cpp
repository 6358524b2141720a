#include "ScriptedInteraction.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "QtPrinters.h"
#include "RecordingSink.h"

#include "flash/DeviceBackup.h"
#include "flows/DeviceBackupFlow.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct BackupRun {
    explicit BackupRun(devicesim::EmulatorOptions options = {})
        : dev(std::move(options))
    {
        devicesim::ApplyProfile(dev.emulator, {});
        dev.device->SetReporting(&log);
    }

    bool Run() { return BackupDeviceFlow(*dev.device, log, ui, path); }

    std::vector<uint8_t> DeviceEeprom()
    {
        return EepromBytes(dev.emulator);
    }

    size_t FlashReads()
    {
        return dev.emulator.WithState([](devicesim::DeviceState& s) {
            return size_t(std::count_if(s.received.begin(), s.received.end(), [](const auto& c) { return c.front() == 'e' || c.front() == 'F'; }));
        });
    }

    EmulatedDevice dev;
    RecordingSink log;
    ScriptedInteraction ui;
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("enhet.backup"));
};

// The backup holds the whole logbook: an owner who asked for the PIN before the log is read gets
// asked here too, and without the PIN nothing is read.
TEST(BackupFlow, AsksForTheLogbookPinWhereTheOwnerWantsIt)
{
    BackupRun run;
    TVigilPelkor& d = *run.dev.device;
    ASSERT_TRUE(d.Connect(true, false, false, true));
    d.PelkorEE.flags8.Set(FLAGS8_TYPE::LogNeedsPin, true);
    d.PelkorEE.pin = 4711;
    ASSERT_TRUE(d.SavePelkorEE());
    ASSERT_TRUE(d.Disconnect());

    const size_t readsBefore = run.FlashReads();
    run.ui.pins = {QStringLiteral("1234")};
    EXPECT_FALSE(run.Run());
    EXPECT_TRUE(run.log.lines.contains(QStringLiteral("Korrekt pinkod är ej angiven")));
    EXPECT_EQ(run.FlashReads(), readsBefore);
    EXPECT_FALSE(QFile::exists(run.path));
    EXPECT_FALSE(d.IsConnected);

    run.ui.pins = {QStringLiteral("4711")};
    ASSERT_TRUE(run.Run()) << run.log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(run.path));
}

// The settings memory is kept as the device sent it, every byte of it, not as the program reads
// it (a Vigilnav sends 128 bytes of which the program uses 45, with the year turned around).
TEST(BackupFlow, StoresTheSettingsMemoryAsTheDeviceSentIt)
{
    devicesim::EmulatorOptions vigilnav;
    vigilnav.family = devicesim::Family::Vigilnav;
    BackupRun run(vigilnav);
    ASSERT_TRUE(run.Run()) << run.log.lines.join(QLatin1Char('\n')).toStdString();
    QFile file(run.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    DeviceBackup backup;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(file.readAll(), backup, error)) << error.toStdString();
    const std::vector<uint8_t> eeprom = run.DeviceEeprom();
    ASSERT_EQ(eeprom.size(), 128u);
    EXPECT_EQ(backup.Eeprom, QByteArray(reinterpret_cast<const char*>(eeprom.data()), qsizetype(eeprom.size())));
}

// Unplugged while the flash is read: the reason logged is the read's, not what the detach on the
// vanished port reports after it.
TEST(BackupFlow, AnUnplugMidReadLogsTheReadsOwnReason)
{
    BackupRun run;
    std::atomic<int> reads{0};
    std::atomic<bool> stalled{false};
    run.dev.emulator.SetCommand('e', devicesim::ArgLayout::Fixed(6), [&](devicesim::DeviceState& s, const devicesim::CommandArgs& a) {
        const auto& bytes = devicesim::Flash(s).bytes;
        const auto from = bytes.begin() + a.Le24(0);
        devicesim::Answer answer = devicesim::Answer::Ack({from, from + a.Le24(3)});
        if (++reads == 4) {
            answer.delay = std::chrono::milliseconds(3000); // the plug is pulled while it waits
            stalled = true;
        }
        return answer;
    });
    std::thread unplug([&] {
        for (int i = 0; i < 3000 && !stalled; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run.dev.emulator.Unplug();
    });
    EXPECT_FALSE(run.Run());
    unplug.join();
    ASSERT_TRUE(stalled);
    ASSERT_GE(run.log.lines.size(), 2);
    EXPECT_EQ(run.log.lines.last(), QStringLiteral("Säkerhetskopieringen misslyckades"));
    EXPECT_EQ(run.log.lines.at(run.log.lines.size() - 2), QStringLiteral("Timeout, ingen inkommande data"));
    EXPECT_FALSE(QFile::exists(run.path));
}

} // namespace
