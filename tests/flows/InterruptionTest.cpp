// Every flow that writes to the device, cut at each of its phases by a cancellation and by a pulled
// plug, the phase met exactly through the emulator's command hooks. For each: the run fails and
// says honestly how it ended, and the device is left consistent (settings memory and flash area
// map check out) or can be made so from a file the log named.

#include "UpdateFixture.h"

#include "../firmware/FirmwareRig.h"
#include "FirmwareOffer.h"
#include "FlashMemory.h"

#include "firmware/SavedFlashStart.h"
#include "flash/DeviceBackup.h"
#include "flash/FlashBlocks.h"
#include "flows/CounterResetFlow.h"
#include "flows/FirmwareUpdateFlow.h"
#include "flows/FlashStartRestoreFlow.h"
#include "flows/LogListingFlow.h"
#include "flows/SettingsFlow.h"
#include "records/FirmwareList.h"
#include "server/RestConnection.h"
#include "settings/PelkorSettingsEditor.h"

#include <QRegularExpression>

#include <ostream>
#include <thread>

namespace {

const QString Interrupted = QStringLiteral("Operationen avbruten av användaren");

enum class Flow { Database, Firmware, Settings, Counters, Pin, DeleteLog, RestoreFlashStart };
enum class Cut { Cancel, Unplug };
// How the device must be found afterwards: exactly as before; consistent; or made consistent by
// writing back the flash start file the log named.
enum class End { Untouched, Consistent, FromNamedFile };

struct Phase {
    const char* name;
    std::string letters;
    // Which command of those letters, counted from the start of the run; the firmware's staging
    // block count depends on the page size.
    std::function<uint64_t(uint64_t stagingBlocks)> nth;
};

Phase At(const char* name, std::string letters, uint64_t nth)
{
    return {name, std::move(letters), [nth](uint64_t) { return nth; }};
}

struct InterruptCase {
    Flow flow;
    Phase phase;
    Cut cut;
    End end;
    // The run's last lines, each matched as the start of its line.
    QStringList tail;
};

void PrintTo(const InterruptCase& c, std::ostream* os)
{
    *os << c.phase.name << (c.cut == Cut::Cancel ? " cancelled" : " unplugged");
}

constexpr uint32_t ImageLength = 246784; // the fixture's Pelkor is a revision-3 board

// The update fixture's Pelkor with everything each writing flow needs: the REST connection for
// the firmware list, a quick restart, answers for every dialog, and a saved flash start.
class Interruption : public UpdateFixture, public ::testing::WithParamInterface<InterruptCase> {
public:
    Interruption()
    {
        rest.Configure(vendor.Installation());
        ab().Rest = &rest;
        devicesim::RestartPlan quick;
        quick.offTime = std::chrono::milliseconds(200);
        dev->emulator.SetRestartPlan(quick);
        OfferFirmware(vendor, {QStringLiteral("Pelkor 2.1 release 1")});
        ask.yesNo = {true};
        ask.pelkorEditor = [](PelkorSettingsEditor& editor) { return editor.Set(PelkorSettingsEditor::MaxSpeed, 80); };
        ask.pinDialog.action = GetParam().flow == Flow::Pin ? PinDialogResult::Action::ChangePin
                                                           : PinDialogResult::Action::ResetCounters;
        ask.pinDialog.trip = true;
        ask.pinDialog.newPin = 4321;
    }

    // A flash start saved as a firmware installation saves it, and a device whose start has since
    // been overwritten: what restore-flash-start is for.
    void PrepareRestore()
    {
        const std::vector<uint8_t> flash = DeviceFlash();
        DeviceBackup start;
        start.Serial = Serial();
        start.PageSize = pagesize;
        start.Pages = uint32_t(flash.size() / pagesize);
        start.FlashSize = uint32_t(flash.size());
        start.Taken = QDateTime::currentDateTimeUtc();
        const uint32_t length = 4 * pagesize;
        start.FlashRanges = {{0, 0, length}};
        start.Flash = QByteArray(reinterpret_cast<const char*>(flash.data()), qsizetype(length));
        QString error;
        restoreFile = SavedFlashStart::Write(start, error);
        ASSERT_FALSE(restoreFile.isEmpty()) << qPrintable(error);
        std::vector<uint8_t> spoilt = flash;
        std::fill_n(spoilt.begin(), length, uint8_t(0x5A));
        SetDeviceFlash(spoilt);
    }

    uint64_t Serial()
    {
        EXPECT_TRUE(ab().Connect(true, false, false, true));
        const uint64_t serial = ab().GetSerial();
        ab().Disconnect();
        return serial;
    }

    bool RunFlow(Flow flow)
    {
        switch (flow) {
        case Flow::Database:
            return Run();
        case Flow::Firmware:
            return FirmwareUpdateFlow(ab(), log, ask, settings).Button_Firmware();
        case Flow::Settings:
            return SettingsFlow(ab(), log, ask).Run();
        case Flow::Counters:
        case Flow::Pin:
            return ResetCountersOrChangePin(ab(), log, ask);
        case Flow::DeleteLog:
            return DeleteDriveLog(ab(), log, ask);
        case Flow::RestoreFlashStart:
            return RestoreFlashStartFile(ab(), log, restoreFile);
        }
        return false;
    }

    // The settings memory and the flash area map as the device holds them now.
    bool DeviceConsistent()
    {
        if (!ab().Connect(true, false, false, true))
            return false;
        const bool good = ab().LoadPelkorEE(true) && ab().LoadPelkorFlashMap(0, nullptr);
        ab().Disconnect();
        return good;
    }

    // The flash start file a line of the log names.
    QString NamedFlashStartFile() const
    {
        static const QRegularExpression path(QStringLiteral("(/\\S+\\.pelkorbackup)"));
        for (const QString& line : log.lines)
            if (const QRegularExpressionMatch found = path.match(line); found.hasMatch())
                return found.captured(1);
        return {};
    }

    TRestConnection rest{vendor.Net()};
    uint32_t pagesize = dev->emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Flash(s).pagesize; });
    QString restoreFile;
};

TEST_P(Interruption, LeavesTheDeviceSoundAndSaysHowTheRunEnded)
{
    const InterruptCase& c = GetParam();
    if (c.flow == Flow::RestoreFlashStart)
        PrepareRestore();
    const std::vector<uint8_t> flashBefore = DeviceFlash();
    const EEPROM_data eepromBefore = DeviceEeprom();
    const uint64_t stagingBlocks = ProgramBlocks(0, ImageLength, pagesize, false).size();
    const uint64_t nth = c.phase.nth(stagingBlocks);
    if (c.cut == Cut::Cancel)
        dev->emulator.OnCommand(c.phase.letters, nth, [this] { ab().Cancelled = true; });
    else
        dev->emulator.UnplugOnCommand(c.phase.letters, nth);
    log.lines.clear();

    EXPECT_FALSE(RunFlow(c.flow));

    const QString all = log.lines.join(QLatin1Char('\n'));
    ASSERT_GE(log.lines.size(), c.tail.size()) << qPrintable(all);
    const QStringList tail = log.lines.mid(log.lines.size() - c.tail.size());
    for (int i = 0; i < c.tail.size(); ++i)
        EXPECT_TRUE(tail[i].startsWith(c.tail[i])) << "line " << i << " of the tail\n" << qPrintable(all);
    EXPECT_EQ(log.lines.contains(Interrupted), c.cut == Cut::Cancel) << qPrintable(all);
    if (c.flow == Flow::Database && c.phase.letters == "e" && c.cut == Cut::Cancel) {
        EXPECT_TRUE(ask.asked.isEmpty()) << "no dialog after a cancellation: " << qPrintable(ask.asked.join(QLatin1Char('\n')));
    }
    EXPECT_FALSE(ab().IsConnected);

    if (c.cut == Cut::Unplug) {
        EXPECT_FALSE(dev->emulator.Plugged());
        dev->emulator.Replug();
    }
    ab().Cancelled = false;
    switch (c.end) {
    case End::Untouched: {
        EXPECT_EQ(FirstDifference(flashBefore, DeviceFlash()), -1);
        const EEPROM_data eepromAfter = DeviceEeprom();
        EXPECT_EQ(std::memcmp(&eepromBefore, &eepromAfter, sizeof eepromBefore), 0);
        break;
    }
    case End::Consistent:
        EXPECT_TRUE(DeviceConsistent()) << qPrintable(ab().ErrorString) << "\n" << qPrintable(all);
        break;
    case End::FromNamedFile: {
        const QString named = c.flow == Flow::RestoreFlashStart ? restoreFile : NamedFlashStartFile();
        ASSERT_FALSE(named.isEmpty()) << qPrintable(all);
        RecordingSink restoring;
        ab().SetReporting(&restoring);
        EXPECT_TRUE(RestoreFlashStartFile(ab(), restoring, named)) << qPrintable(restoring.lines.join(QLatin1Char('\n')));
        EXPECT_TRUE(DeviceConsistent());
        break;
    }
    }
}

const QString FirmwareFailed = QStringLiteral("Firmwareuppdatering misslyckades.");
const QString FlashStartBack = QStringLiteral("Flashminnets början är återställd");
const QString NewFirmware = QStringLiteral("Omstarten slutfördes, enheten kör nu firmware 2.1 release 1");
const QString PositionsKept = QStringLiteral("Egna positioner finns säkerhetskopierade i: ");
const QString DatabaseFailed = QStringLiteral("Databasuppdatering misslyckades.");

INSTANTIATE_TEST_SUITE_P(
    DatabaseUpdate, Interruption,
    ::testing::Values(
        // Reading the positions: nothing has been written yet. Once read they are copied first,
        // and no question follows a cancellation.
        InterruptCase{Flow::Database, At("reading positions", "e", 1), Cut::Cancel, End::Untouched, {Interrupted}},
        InterruptCase{Flow::Database, At("reading positions", "e", 1), Cut::Unplug, End::Untouched,
                      {QStringLiteral("Fel vid utläsning av egna kamerapositioner")}},
        InterruptCase{Flow::Database, At("positions read", "e", 2), Cut::Cancel, End::Untouched, {Interrupted, PositionsKept}},
        // The settings memory is stamped before the flash is programmed.
        InterruptCase{Flow::Database, At("settings memory", "ft", 1), Cut::Cancel, End::Consistent,
                      {DatabaseFailed, Interrupted, PositionsKept}},
        InterruptCase{Flow::Database, At("settings memory", "ft", 1), Cut::Unplug, End::Untouched, {DatabaseFailed}},
        // Programming: stopped at a block boundary; the positions are in the copy the log names.
        InterruptCase{Flow::Database, At("programming", "d", 3), Cut::Cancel, End::Consistent,
                      {DatabaseFailed, Interrupted, PositionsKept}},
        InterruptCase{Flow::Database, At("programming", "d", 3), Cut::Unplug, End::Consistent, {DatabaseFailed}}));

INSTANTIATE_TEST_SUITE_P(
    PelkorFirmware, Interruption,
    ::testing::Values(
        // Before the restart a cancellation puts the saved flash start back and does not restart.
        InterruptCase{Flow::Firmware, At("staging", "d", 3), Cut::Cancel, End::Consistent, {FirmwareFailed, Interrupted, FlashStartBack}},
        InterruptCase{Flow::Firmware, At("staging", "d", 3), Cut::Unplug, End::FromNamedFile, {FirmwareFailed}},
        // From the build bytes on the installation is carried through, the restart followed.
        InterruptCase{Flow::Firmware, At("build bytes", "ft", 1), Cut::Cancel, End::Consistent, {Interrupted, NewFirmware, FlashStartBack}},
        InterruptCase{Flow::Firmware, At("build bytes", "ft", 1), Cut::Unplug, End::FromNamedFile, {FirmwareFailed}},
        InterruptCase{Flow::Firmware, At("restart", "h", 1), Cut::Cancel, End::Consistent, {Interrupted, NewFirmware, FlashStartBack}},
        InterruptCase{Flow::Firmware, At("restart", "h", 1), Cut::Unplug, End::FromNamedFile, {FirmwareFailed}},
        InterruptCase{Flow::Firmware, {"restoring", "d", [](uint64_t staging) { return staging + 3; }}, Cut::Cancel,
                      End::Consistent, {Interrupted, NewFirmware, FlashStartBack}},
        InterruptCase{Flow::Firmware, {"restoring", "d", [](uint64_t staging) { return staging + 3; }}, Cut::Unplug,
                      End::FromNamedFile, {FirmwareFailed}},
        InterruptCase{Flow::Firmware, At("second restart", "h", 2), Cut::Cancel, End::Consistent, {Interrupted, NewFirmware, FlashStartBack}},
        InterruptCase{Flow::Firmware, At("second restart", "h", 2), Cut::Unplug, End::Consistent, {FirmwareFailed}}));

INSTANTIATE_TEST_SUITE_P(
    SettingsCountersAndLog, Interruption,
    ::testing::Values(
        // The receiver is asked through the device: the way back to command mode is recovery.
        InterruptCase{Flow::Settings, At("asking the receiver", "k", 1), Cut::Cancel, End::Untouched, {Interrupted}},
        InterruptCase{Flow::Settings, At("asking the receiver", "k", 1), Cut::Unplug, End::Untouched,
                      {QStringLiteral("Kunde inte spara de nya inställningarna.")}},
        // A single write: it is carried out whole or not at all, and the run says which.
        InterruptCase{Flow::Settings, At("saving", "ft", 1), Cut::Cancel, End::Consistent,
                      {Interrupted, QStringLiteral("De nya inställningarna är sparade")}},
        InterruptCase{Flow::Settings, At("saving", "ft", 1), Cut::Unplug, End::Untouched,
                      {QStringLiteral("Kunde inte spara de nya inställningarna.")}},
        InterruptCase{Flow::Counters, At("saving", "ft", 1), Cut::Cancel, End::Consistent,
                      {Interrupted, QStringLiteral("Nollställningen är gjord")}},
        InterruptCase{Flow::Counters, At("saving", "ft", 1), Cut::Unplug, End::Untouched,
                      {QStringLiteral("FEL: Kunde inte spara ändringar"), QStringLiteral("Klar!")}},
        InterruptCase{Flow::Pin, At("saving", "ft", 1), Cut::Cancel, End::Consistent, {Interrupted, QStringLiteral("Pinkoden är ändrad")}},
        InterruptCase{Flow::Pin, At("saving", "ft", 1), Cut::Unplug, End::Untouched,
                      {QStringLiteral("Fel vid ändring av pinkod"), QStringLiteral("Klar!")}},
        InterruptCase{Flow::DeleteLog, At("saving", "ft", 1), Cut::Cancel, End::Consistent,
                      {Interrupted, QStringLiteral("Körjournalen är raderad")}},
        InterruptCase{Flow::DeleteLog, At("saving", "ft", 1), Cut::Unplug, End::Untouched, {QStringLiteral("Operationen misslyckad")}}));

INSTANTIATE_TEST_SUITE_P(
    RestoreFlashStart, Interruption,
    ::testing::Values(
        // Writing a saved flash start back is itself the repair: a cancellation lets it finish.
        InterruptCase{Flow::RestoreFlashStart, At("writing back", "d", 2), Cut::Cancel, End::Consistent,
                      {Interrupted, QStringLiteral("Flashminnet är återställt från filen")}},
        InterruptCase{Flow::RestoreFlashStart, At("writing back", "d", 2), Cut::Unplug, End::FromNamedFile,
                      {QStringLiteral("Återställningen misslyckades")}}));

// A Vigilnav behind the maker's interface offered one general build. Its flash start holds its
// settings header and positions, which the installation must leave as they were.
class VigilnavInterruption : public ::testing::TestWithParam<InterruptCase> {
public:
    VigilnavInterruption()
    {
        rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), QByteArrayLiteral("3,2,5,0,allman.bin\n"));
        rig.vendor.Serve(QStringLiteral("quibbel/allman.bin"), DemoVigilnavFirmwareFile(0x05, {3, 2, 0x05, 'c', 0, 0, {}}));
        std::vector<uint8_t> start(backupLength);
        for (size_t i = 0; i < start.size(); ++i)
            start[i] = uint8_t(i * 13 + 1);
        start[0] = 40; // a position count, not a staged image's mark
        start[1] = 0;
        rig.SetFlash(start);
    }

    bool StartAsBefore(const std::vector<uint8_t>& before)
    {
        const std::vector<uint8_t> now = rig.Flash();
        return std::equal(before.begin(), before.begin() + backupLength, now.begin());
    }

    FirmwareRig rig{devicesim::Family::Vigilnav};
    ScriptedInteraction ask;
    UserSettings settings{rig.home.filePath(QStringLiteral("PelkorLoader.ini"))};
    uint32_t pagesize = rig.emulator().WithState([](devicesim::DeviceState& s) { return devicesim::Flash(s).pagesize; });
    uint32_t backupLength = FirmwareBackupLength(VigilnavFirmwareFile, pagesize);
};

TEST_P(VigilnavInterruption, LeavesTheFlashStartAsItWasOrNamesItsCopy)
{
    const InterruptCase& c = GetParam();
    const std::vector<uint8_t> before = rig.Flash();
    const uint64_t stagingBlocks = ProgramBlocks(0, backupLength, pagesize, false).size();
    if (c.cut == Cut::Cancel)
        rig.emulator().OnCommand(c.phase.letters, c.phase.nth(stagingBlocks), [this] { rig.ab().Cancelled = true; });
    else
        rig.emulator().UnplugOnCommand(c.phase.letters, c.phase.nth(stagingBlocks));

    EXPECT_FALSE(FirmwareUpdateFlow(rig.ab(), rig.log, ask, settings).Button_Firmware());

    const QString all = rig.Log();
    const QStringList& lines = rig.log.lines;
    ASSERT_GE(lines.size(), c.tail.size()) << qPrintable(all);
    for (int i = 0; i < c.tail.size(); ++i)
        EXPECT_TRUE(lines[lines.size() - c.tail.size() + i].startsWith(c.tail[i])) << "line " << i << " of the tail\n" << qPrintable(all);
    if (c.cut == Cut::Unplug)
        rig.emulator().Replug();
    rig.ab().Cancelled = false;
    if (c.end == End::FromNamedFile) {
        static const QRegularExpression path(QStringLiteral("(/\\S+\\.pelkorbackup)"));
        const QRegularExpressionMatch named = path.match(all);
        ASSERT_TRUE(named.hasMatch()) << qPrintable(all);
        RecordingSink restoring;
        rig.ab().SetReporting(&restoring);
        EXPECT_TRUE(RestoreFlashStartFile(rig.ab(), restoring, named.captured(1))) << qPrintable(restoring.lines.join(QLatin1Char('\n')));
    }
    EXPECT_TRUE(StartAsBefore(before));
}

const QString VigilnavFirmware = QStringLiteral("Omstarten slutfördes, enheten kör nu firmware ");

INSTANTIATE_TEST_SUITE_P(
    VigilnavFirmware, VigilnavInterruption,
    ::testing::Values(
        InterruptCase{Flow::Firmware, At("staging", "G", 3), Cut::Cancel, End::Consistent, {FirmwareFailed, Interrupted, FlashStartBack}},
        InterruptCase{Flow::Firmware, At("staging", "G", 3), Cut::Unplug, End::FromNamedFile, {FirmwareFailed}},
        // The ready mark hands the image over: from it on the installation is carried through.
        InterruptCase{Flow::Firmware, {"ready mark", "G", [](uint64_t staging) { return staging + 1; }}, Cut::Cancel,
                      End::Consistent, {Interrupted, VigilnavFirmware, FlashStartBack}},
        InterruptCase{Flow::Firmware, {"ready mark", "G", [](uint64_t staging) { return staging + 1; }}, Cut::Unplug,
                      End::FromNamedFile, {FirmwareFailed}},
        InterruptCase{Flow::Firmware, {"restoring", "G", [](uint64_t staging) { return staging + 4; }}, Cut::Cancel,
                      End::Consistent, {Interrupted, VigilnavFirmware, FlashStartBack}},
        InterruptCase{Flow::Firmware, {"restoring", "G", [](uint64_t staging) { return staging + 4; }}, Cut::Unplug,
                      End::FromNamedFile, {FirmwareFailed}}));

} // namespace
