#include "ScriptedInteraction.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "QtPrinters.h"
#include "RecordingSink.h"

#include "flash/DeviceBackup.h"
#include "flows/DeviceBackupFlow.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        return dev.emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Identity(s).eeprom; });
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

} // namespace
