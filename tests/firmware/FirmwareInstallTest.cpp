/*
 * Runs InstallFirmware end to end against the emulated Pelkor and Vigilnav. Each test offers one
 * build through DownloadFirmwareList, installs entry 0, then checks flash, EEPROM fields,
 * restarts, the order of log lines and the saved flash-start file. An install backs up the start
 * of flash, stages the image, restarts the device and writes the backup back. The failure tests
 * cut that path with a write error, an unplug, a device that stays away or an unknown page size.
 * They then check that the flash is either untouched or can be put back with RestoreFlashStart
 * from FlashStartFile.
 */
#include "EmulatorMemory.h"
#include "FirmwareRig.h"
#include "PelkorDemoImage.h"

#include "flash/DeviceBackup.h"
#include "flows/FlashStartRestoreFlow.h"
#include "records/EepromData.h"
#include "records/VigilnavRecords.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace {

// 125 pages: 65536 / 528 truncates to 124, plus one.
constexpr uint32_t PelkorBackup = 66000;   // 65 536 bytes of image in 528-byte pages, one page more
// 92 pages: 24274 / 264 truncates to 91, plus one.
constexpr uint32_t VigilnavBackup = 24288; // 24 274 bytes in 264-byte pages, rounded up

// A first-revision Pelkor (the short image) with cameras, as a non-logger or a logger with trips.
devicesim::DeviceProfile FirstRevisionPelkor(uint8_t softwareConfig)
{
    devicesim::DeviceProfile profile;
    profile.hwVer = 0;
    profile.softwareConfig = softwareConfig;
    // Five logged trips, which a logger-to-logger install must keep and a build that adds the log
    // must reset to zero.
    profile.logCount = 5;
    return profile;
}

QString PelkorHardwareCode(uint8_t softwareConfig)
{
    // The code a first-revision device reports for a software config; for example 0x06 gives
    // 000106.
    return QStringLiteral("0001%1").arg(softwareConfig, 2, 16, QLatin1Char('0')).toUpper();
}

// A small database with its flash area map at the start of a 32 Mbit flash.
std::vector<uint8_t> PelkorDatabase()
{
    PelkorDemoSpec spec;
    spec.FlashSize = 528 * 8192;
    spec.Cameras = 300;
    spec.IsaPoints = 300;
    spec.FirmwareBytes = 16 * 1024;
    spec.SoundBytes = 16 * 1024;
    spec.LogBytes = 64 * 1024;
    return GeneratePelkorImage(spec);
}

std::vector<uint8_t> Pattern(size_t size)
{
    // Byte i is i * 31 + 7 modulo 256, so neighbouring bytes differ and a shifted or skipped page
    // shows up in FirstDifference.
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 31 + 7);
    return bytes;
}

// The first position where two images differ within [0, length), -1 when none.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return long(i);
    return -1;
}

// The log holds these lines in this order, others between them.
void ExpectLinesInOrder(const FirmwareRig& rig, std::initializer_list<const char*> lines)
{
    // Each search starts just after the last line found, so a line missing or only present earlier
    // gives -1 and fails EXPECT_GT; max keeps the position from moving back after a failure.
    int at = -1;
    for (const char* line : lines) {
        const int found = int(rig.log.lines.indexOf(QString::fromUtf8(line), at + 1));
        EXPECT_GT(found, at) << line << " in order\n" << qPrintable(rig.Log());
        at = std::max(at, found);
    }
}

// Offers the Vigilnav one general build, firmware 3.2, and lists it.
void OfferGeneralVigilnavBuild(FirmwareRig& rig)
{
    // Its ASSERTs only leave this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), QByteArrayLiteral("3,2,5,0,allman.bin\n"));
    rig.vendor.Serve(QStringLiteral("quibbel/allman.bin"), DemoVigilnavFirmwareFile(0x05, {3, 2, 0x05, 'c', 0, 0, {}}));
    ASSERT_TRUE(rig.Attach());
    ASSERT_TRUE(rig.ab().DownloadFirmwareList());
}

class PelkorInstall : public ::testing::Test {
public:
    // Defaults to software config 0x02, a non-logger; PelkorLoggerInstall passes 0x06.
    explicit PelkorInstall(uint8_t softwareConfig = 0x02)
        : rig(devicesim::Family::Pelkor, FirstRevisionPelkor(softwareConfig))
        , software(softwareConfig)
    {
        rig.SetFlash(PelkorDatabase());
        // The flash as set here is the reference that every restore check compares against.
        before = rig.Flash();
    }

    // Offers one build, made for this device when personal, and lists it.
    void Offer(uint8_t newSoftwareConfig, bool personal)
    {
        // Version 2.3, kind 'b' subversion 1, with the new software config; a personal build
        // carries PelkorSerial so that it passes the serial check.
        const DemoFirmware firmware{2, 3, newSoftwareConfig, 'b', 1, personal ? PelkorSerial : 0, QStringLiteral("Pelkor 2.3 beta 1")};
        const QString name = personal ? QStringLiteral("Pelkor_0012345678ABCDEF.bin") : QStringLiteral("Pelkor.bin");
        // Served under the code of the current software config, not the new one, since the list is
        // asked with what the device reports before installing.
        rig.ServePelkor(PelkorHardwareCode(software), {{name, DemoPelkorFirmwareFile(0, firmware)}});
        ASSERT_TRUE(rig.Attach());
        ASSERT_TRUE(rig.ab().DownloadFirmwareList()) << qPrintable(rig.Log());
        ASSERT_EQ(rig.ab().NumFW, 1);
        ASSERT_EQ(rig.ab().FirmwareList[0].personal, personal);
    }

    // Puts the saved flash start back on the device after it has come back.
    void RestoreFromFile()
    {
        rig.ab().Disconnect();
        QFile file(rig.ab().FlashStartFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(rig.ab().FlashStartFile);
        ASSERT_TRUE(RestoreFlashStart(rig.ab(), rig.log, file.readAll())) << qPrintable(rig.Log());
        EXPECT_EQ(FirstDifference(rig.Flash(), before, before.size()), -1) << "the whole flash as it was";
        ASSERT_TRUE(rig.Attach()) << "the device identifies";
        // Identifying is not enough: the flash area map must also load, which needs the database
        // start back intact.
        EXPECT_TRUE(rig.ab().LoadPelkorFlashMap(0, nullptr)) << "with its flash area map";
        rig.ab().Disconnect();
    }

    FirmwareRig rig;
    uint8_t software;
    std::vector<uint8_t> before;
};

class PelkorLoggerInstall : public PelkorInstall {
public:
    PelkorLoggerInstall()
        : PelkorInstall(0x06)
    {
    }
};

} // namespace

TEST_F(PelkorInstall, ABuildThatAddsTheDriveLogRunsWithTheFlashStartRestoredAndTheLogFieldsReset)
{
    // Software config 0x02 to 0x06 turns a non-logger into a logger, the path that both restores
    // the flash start and resets the log fields.
    Offer(0x06, true);
    EXPECT_FALSE(rig.ab().IsLogger);

    ASSERT_TRUE(rig.ab().InstallFirmware(0)) << qPrintable(rig.Log());

    EXPECT_EQ(rig.emulator().Restarts(), 2u) << "once to take the image over, once after the restore";
    EXPECT_TRUE(rig.ab().IsConnected);
    EXPECT_EQ(rig.ab().VerHi, 2);
    EXPECT_EQ(rig.ab().VerLo, 3);
    EXPECT_TRUE(rig.ab().IsLogger);
    EXPECT_EQ(rig.ab().UnitVersionString, QStringLiteral("2.3 beta 1 Logger Cam"));
    EXPECT_TRUE(rig.ab().GoodFlashMap);
    EXPECT_EQ(FirstDifference(rig.Flash(), before, before.size()), -1) << "the flash start is back, byte for byte";
    const EEPROM_data ee = EepromAs<EEPROM_data>(rig.emulator());
    // The profile had five logged trips; the new log starts empty.
    EXPECT_EQ(ee.LoggerCount, 0);
    EXPECT_EQ(ee.UploadedLogs, 0);
    EXPECT_EQ(ee.LogTrip, 0.0f);

    ExpectLinesInOrder(rig, {"Säkerhetskopierar flash...", "Överför firmware...", "Omstart med omprogrammering, vänta...",
                             "Begär omstart...", "Ansluter...", "Återställer flashminnet...", "Omstart, vänta..."});

    // The copy of the flash start on disk: the owner's alone, and exactly what was backed up.
    const QString saved = rig.ab().FlashStartFile;
    EXPECT_TRUE(rig.log.lines.contains(QStringLiteral("Flashminnets början är sparad i ") + saved));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(saved).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    DeviceBackup backup;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(file.readAll(), backup, error)) << qPrintable(error);
    EXPECT_EQ(backup.Serial, PelkorSerial);
    ASSERT_EQ(backup.FlashRanges.size(), 1u);
    // One range of PelkorBackup bytes, and its contents are exactly the first 66000 bytes of flash
    // as they were before the install.
    EXPECT_EQ(backup.FlashRanges[0], (FlashBlock{0, 0, PelkorBackup}));
    EXPECT_EQ(backup.Flash, QByteArray(reinterpret_cast<const char*>(before.data()), PelkorBackup));
}

TEST_F(PelkorLoggerInstall, ALoggerStayingALoggerKeepsItsTrips)
{
    // Software config 0x06 to 0x06: the device stays a logger, so its five trips survive.
    Offer(0x06, false);
    ASSERT_TRUE(rig.ab().InstallFirmware(0)) << qPrintable(rig.Log());
    EXPECT_EQ(EepromAs<EEPROM_data>(rig.emulator()).LoggerCount, 5);
    EXPECT_EQ(rig.ab().UnitVersionString, QStringLiteral("2.3 beta 1 Logger Cam"));
}

TEST_F(PelkorInstall, AnImageThatDoesNotMatchIsRefusedBeforeAnythingIsWritten)
{
    Offer(0x02, false);
    auto& image = rig.ab().FirmwareList[0].buffer;
    image[100] ^= 0x01; // the check byte no longer fits
    // Cleared so that the check below proves the refusal itself logs nothing.
    rig.log.lines.clear();

    EXPECT_FALSE(rig.ab().InstallFirmware(0));
    EXPECT_FALSE(rig.DeviceWritten());
    EXPECT_TRUE(rig.log.lines.isEmpty());
    // No flash-start file name is set, so no backup was taken either.
    EXPECT_TRUE(rig.ab().FlashStartFile.isEmpty());
}

TEST_F(PelkorInstall, AWriteErrorWhileStagingPutsTheBackupBack)
{
    Offer(0x02, false);
    rig.emulator().WithState([](devicesim::DeviceState& s) {
        // Every attempt at one block fails.
        devicesim::Flash(s).faults.refusedPrograms.push_back({528 * 40, 0x01, 11});
    });

    EXPECT_FALSE(rig.ab().InstallFirmware(0));

    // A failure while staging requests no restart; the backup taken beforehand is written back in
    // place.
    EXPECT_EQ(rig.emulator().Restarts(), 0u);
    EXPECT_EQ(FirstDifference(rig.Flash(), before, before.size()), -1) << "the backup is written back";
    EXPECT_TRUE(rig.ab().LoadPelkorFlashMap(0, nullptr)) << qPrintable(rig.Log());
}

TEST_F(PelkorInstall, AnUnplugWhileStagingIsUndoneWithTheSavedFlashStart)
{
    Offer(0x02, false);
    // The device drops off on a 'd' command, one the rig counts as a write, so staging stops
    // partway and the backup cannot be written back over the link.
    rig.emulator().UnplugOnCommand("d", 21);
    EXPECT_FALSE(rig.ab().InstallFirmware(0));
    EXPECT_NE(FirstDifference(rig.Flash(), before, PelkorBackup), -1) << "the flash start is half written";
    rig.emulator().Replug();
    // Only the copy saved on disk can now put the flash back.
    RestoreFromFile();
}

TEST_F(PelkorInstall, ADeviceThatNeverReturnsFromTheRestartIsRestoredFromTheSavedFlashStart)
{
    Offer(0x02, false);
    devicesim::RestartPlan away;
    // The device never reconnects after the restart, so the install cannot write the flash start
    // back itself.
    away.stayAway = true;
    rig.emulator().SetRestartPlan(away);

    EXPECT_FALSE(rig.ab().InstallFirmware(0));
    // Frånkopplad without Inkopplad shows that the device was seen to leave but never came back.
    EXPECT_TRUE(rig.log.lines.contains(QStringLiteral("Frånkopplad")));
    EXPECT_FALSE(rig.log.lines.contains(QStringLiteral("Inkopplad")));

    rig.emulator().SetRestartPlan({});
    rig.emulator().Replug(); // the owner plugs it in again: it starts on the new firmware
    RestoreFromFile();
}

TEST(VigilnavInstall, ABuildThatAddsTheDriveLogSetsItsRoomAndRestoresTheFlashStart)
{
    FirmwareRig rig(devicesim::Family::Vigilnav);
    // The pattern covers exactly the 24288 bytes the install backs up, so any byte left changed in
    // that range shows.
    const std::vector<uint8_t> start = Pattern(VigilnavBackup);
    rig.SetFlash(start);
    const std::vector<uint8_t> before = rig.Flash();
    rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), QByteArrayLiteral("3,3,5,104729,egen.bin\n"));
    // A personal build whose image names hardware 0x45 while the device reports 0x05; installing
    // it makes the device a logger.
    rig.vendor.Serve(QStringLiteral("quibbel/egen.bin"), DemoVigilnavFirmwareFile(0x05, {3, 3, 0x45, 'c', 0, VigilnavSerial, {}}));
    ASSERT_TRUE(rig.Attach());
    ASSERT_TRUE(rig.ab().DownloadFirmwareList());
    EXPECT_FALSE(rig.ab().IsLogger);

    ASSERT_TRUE(rig.ab().InstallFirmware(0)) << qPrintable(rig.Log());

    // One restart, against the Pelkor's two: the flash start is written back without a further
    // restart.
    EXPECT_EQ(rig.emulator().Restarts(), 1u);
    EXPECT_EQ(rig.ab().VerLo, 3);
    EXPECT_TRUE(rig.ab().IsLogger);
    EXPECT_EQ(FirstDifference(rig.Flash(), before, before.size()), -1) << "flash start restored, no ready mark left";
    const VIGILNAVEE_STRUCT ee = EepromAs<VIGILNAVEE_STRUCT>(rig.emulator());
    EXPECT_EQ(ee.NumLog, 0);
    // The EEPROM values the install leaves when it gives room to the drive log; the next test
    // shows the values without the log.
    EXPECT_EQ(ee.MaxLog, 4688);
    EXPECT_EQ(ee.MaxPos, 40000);
    EXPECT_EQ(ee.StartLog, 25001);
    ExpectLinesInOrder(rig, {"Säkerhetskopierar flash...", "Överför firmware...", "Förbereder för omstart...", "Väntar...",
                             "Begär omstart...", "Lyckad omstart...", "Återställer flashminne..."});
}

TEST(VigilnavInstall, ABuildWithoutTheDriveLogGivesTheRoomBackToPositions)
{
    devicesim::DeviceProfile logger;
    // 0x45 is 69 decimal, the hardware field on the list line below.
    logger.hardware = 0x45;
    FirmwareRig rig(devicesim::Family::Vigilnav, logger);
    rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), QByteArrayLiteral("3,2,69,0,allman.bin\n"));
    // The file is for hardware 0x45 but its build field says 0x05, so installing it drops the
    // drive log.
    rig.vendor.Serve(QStringLiteral("quibbel/allman.bin"), DemoVigilnavFirmwareFile(0x45, {3, 2, 0x05, 'c', 0, 0, {}}));
    ASSERT_TRUE(rig.Attach());
    ASSERT_TRUE(rig.ab().DownloadFirmwareList());

    ASSERT_TRUE(rig.ab().InstallFirmware(0)) << qPrintable(rig.Log());

    EXPECT_FALSE(rig.ab().IsLogger);
    const VIGILNAVEE_STRUCT ee = EepromAs<VIGILNAVEE_STRUCT>(rig.emulator());
    EXPECT_EQ(ee.NumLog, 0);
    EXPECT_EQ(ee.MaxLog, 0);
    // Without the log MaxLog is 0 and positions take the room: MaxPos 54065 against 40000 in the
    // previous test.
    EXPECT_EQ(ee.MaxPos, 54065);
    EXPECT_EQ(ee.StartLog, 33792);
}

// A unit whose memory gave no page size (an old one whose flash header names no part) has no
// whole pages to save the flash start in: nothing is read or written, and nothing divides by 0.
TEST(VigilnavInstall, WithoutAPageSizeNothingIsInstalled)
{
    FirmwareRig rig(devicesim::Family::Vigilnav);
    const std::vector<uint8_t> before = rig.Flash();
    ASSERT_NO_FATAL_FAILURE(OfferGeneralVigilnavBuild(rig));
    // Page size forced to zero after listing, the state of a unit whose flash header names no
    // part.
    rig.ab().pagesize = 0;
    // Forgets the commands from attaching and listing, so the later check sees only what
    // InstallFirmware sent.
    rig.emulator().WithState([](devicesim::DeviceState& s) { s.received.clear(); });

    EXPECT_FALSE(rig.ab().InstallFirmware(0));

    EXPECT_TRUE(rig.log.lines.contains(QStringLiteral("Flashminnets sidstorlek är okänd, firmware kan inte installeras")));
    rig.emulator().WithState([](devicesim::DeviceState& s) { EXPECT_TRUE(s.received.empty()); });
    EXPECT_EQ(FirstDifference(rig.Flash(), before, before.size()), -1);
}

TEST(VigilnavInstall, AWriteErrorWhileStagingLeavesNoReadyMarkAndTheFlashAsItWas)
{
    FirmwareRig rig(devicesim::Family::Vigilnav);
    rig.SetFlash(Pattern(VigilnavBackup));
    const std::vector<uint8_t> before = rig.Flash();
    ASSERT_NO_FATAL_FAILURE(OfferGeneralVigilnavBuild(rig));
    rig.emulator().WithState([](devicesim::DeviceState& s) {
        // A refused program at byte 264 * 30 = 7920, inside the 24288-byte range being staged.
        devicesim::Flash(s).faults.refusedPrograms.push_back({264 * 30, 0x01, 1});
    });

    EXPECT_FALSE(rig.ab().InstallFirmware(0));

    EXPECT_EQ(rig.emulator().Restarts(), 0u);
    // The install never reached the step that prepares the restart.
    EXPECT_FALSE(rig.log.lines.contains(QStringLiteral("Förbereder för omstart...")));
    EXPECT_EQ(FirstDifference(rig.Flash(), before, before.size()), -1) << qPrintable(rig.Log());
}

TEST(VigilnavInstall, ACutAfterTheReadyMarkIsUndoneWithTheSavedFlashStart)
{
    FirmwareRig rig(devicesim::Family::Vigilnav);
    rig.SetFlash(Pattern(VigilnavBackup));
    const std::vector<uint8_t> before = rig.Flash();
    ASSERT_NO_FATAL_FAILURE(OfferGeneralVigilnavBuild(rig));
    devicesim::RestartPlan away;
    away.stayAway = true;
    rig.emulator().SetRestartPlan(away);

    EXPECT_FALSE(rig.ab().InstallFirmware(0));
    const std::vector<uint8_t> cut = rig.Flash();
    EXPECT_EQ(cut[0], 0x55);
    EXPECT_EQ(cut[1], 0xFF) << "the general build's ready mark is left";

    // The same recovery as RestoreFromFile in the Pelkor fixture: detach, let the device return
    // normally, then restore from the saved file.
    rig.ab().Disconnect();
    rig.emulator().SetRestartPlan({});
    rig.emulator().Replug();
    QFile file(rig.ab().FlashStartFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(RestoreFlashStart(rig.ab(), rig.log, file.readAll())) << qPrintable(rig.Log());
    EXPECT_EQ(FirstDifference(rig.Flash(), before, before.size()), -1);
    EXPECT_TRUE(rig.Attach());
}
