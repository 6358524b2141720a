/*
 * Tests the firmware update flow behind Button_Firmware. One part uses the update fixture's
 * Pelkor, with files offered through the vendor's REST data; the other uses a Vigilnav firmware
 * rig that serves a text list. Each test offers zero, one or two builds, runs the flow, and checks
 * the logged lines, what the user was asked, whether flash or the database changed and how often
 * the emulator restarted.
 */
#include "UpdateFixture.h"

#include "../firmware/FirmwareRig.h"
#include "FirmwareOffer.h"
#include "flows/FirmwareUpdateFlow.h"
#include "server/RestConnection.h"

namespace {

// The update fixture's Pelkor with the REST connection the firmware list comes through.
class FirmwareFlow : public UpdateFixture {
public:
    FirmwareFlow()
    {
        // The connection takes the vendor installation's settings and is handed to the device, so
        // the firmware list comes through it.
        rest.Configure(vendor.Installation());
        ab().Rest = &rest;
        devicesim::RestartPlan quick;
        // A short off time keeps the restarts during installation quick.
        quick.offTime = std::chrono::milliseconds(200);
        dev->emulator.SetRestartPlan(quick);
    }

    void Offer(const QStringList& descriptions) { OfferFirmware(vendor, descriptions); }

    // Each call builds a new flow that shares the fixture's log, scripted answers and settings.
    bool RunFirmware() { return FirmwareUpdateFlow(ab(), log, ask, settings).Button_Firmware(); }

    TRestConnection rest{vendor.Net()};
};

} // namespace

TEST_F(FirmwareFlow, OneSuitableFileIsInstalledWithoutAskingAndTheDatabaseStays)
{
    Offer({QStringLiteral("Pelkor 2.1 release 1")});
    // Flash is compared with its state before the run. A FirstDifference of -1 means no byte
    // changed, so the database survived the firmware install.
    const std::vector<uint8_t> before = DeviceFlash();

    ASSERT_TRUE(RunFirmware()) << qPrintable(log.lines.join(QLatin1Char('\n')));

    EXPECT_TRUE(ask.asked.isEmpty()) << "no selection window for one file";
    for (const char* line : {"Söker efter enhet...", "Söker efter passande firmware...",
                             "Antal passande firmware versioner att välja bland: 1", "Pelkor 2.1 release 1", "Installerar ny firmware..."})
        EXPECT_TRUE(log.lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(log.lines.contains(QStringLiteral("Söker efter passande databas..."))) << "the database was kept";
    EXPECT_EQ(log.lines.last(), QStringLiteral("Uppdatering slutförd"));
    EXPECT_EQ(FirstDifference(before, DeviceFlash()), -1);
    EXPECT_EQ(ab().UnitVersionString, QStringLiteral("2.1 release 1 Logger Cam"));
    EXPECT_FALSE(ab().IsConnected);
}

TEST_F(FirmwareFlow, CancellingTheChoiceWritesNothing)
{
    Offer({QStringLiteral("Första"), QStringLiteral("Andra")});
    // Clearing the scripted choice makes the selection window come back as cancelled.
    ask.choice.reset();

    EXPECT_FALSE(RunFirmware());

    // The choice offered joins the descriptions with | in the order they were offered.
    EXPECT_EQ(ask.asked, QStringList{QStringLiteral("välj bland: Första|Andra")});
    EXPECT_EQ(log.lines.last(), QStringLiteral("Operationen avbruten av användaren."));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Antal passande firmware versioner att välja bland: 2")));
    EXPECT_FALSE(DeviceWritten());
    EXPECT_FALSE(ab().IsConnected);
}

TEST_F(FirmwareFlow, WithNothingOfferedTheRunSaysSo)
{
    EXPECT_FALSE(RunFirmware());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Ingen passande firmware uppdatering funnen."));
    EXPECT_FALSE(ab().IsConnected);
}

TEST_F(FirmwareFlow, AFlashStartWithoutAValidMapEndsWithTheDatabaseReinstalled)
{
    Offer({QStringLiteral("Pelkor 2.1 release 1")});
    // With the map broken, the flow asks whether to reinstall the database. The scripted yes lets
    // it reinstall after the firmware.
    BreakMap();
    ask.yesNo = {true}; // "Befintlig databas är troligen skadad ..."

    ASSERT_TRUE(RunFirmware()) << qPrintable(log.lines.join(QLatin1Char('\n')));

    EXPECT_FALSE(ab().GoodFlashMap);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Söker efter passande databas...")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Uppdatering slutförd"));
    // The whole flash then equals the new database's image.
    EXPECT_EQ(FirstDifference(newDatabase.Image(Behind({}, Reserve)), DeviceFlash()), -1);
    EXPECT_EQ(dev->emulator.Restarts(), 3u) << "two for the firmware, one after the database";
}

// A Pelkor file does not name its version: only an identity unchanged in every part is told, and
// the run goes on (the same build may have been installed again on purpose).
TEST_F(FirmwareFlow, AnUnchangedIdentityAfterTheInstallationIsTold)
{
    // The version before the run is read through its own connect and disconnect.
    const QString before = [this] {
        EXPECT_TRUE(ab().Connect(true, false, false, true));
        const QString version = ab().UnitVersionString;
        ab().Disconnect();
        return version;
    }();
    vendorsim::RestData data = vendor.Server().CurrentRestData();
    // Listing Samma.bin under the hardware key makes it the only file offered. Afterwards the
    // device reports the same 2.1c0 as before.
    vendor.Serve(QStringLiteral("pelkor/Samma.bin"), DemoPelkorFirmwareFile(3, {2, 1, 0x06, 'c', 0, 0, QStringLiteral("Samma")}));
    data.FirmwareByHardware[QStringLiteral("000006")] = QStringList{QStringLiteral("Samma.bin")};
    vendor.Server().SetRestData(data);

    ASSERT_TRUE(RunFirmware()) << qPrintable(log.lines.join(QLatin1Char('\n')));

    EXPECT_EQ(ab().UnitVersionString, before);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Enheten rapporterar samma firmwareversion som före installationen (2.1c0). Var "
                                                  "det inte samma version som installerades har enheten inte tagit emot den nya.")))
        << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Uppdatering slutförd"));
}

// The Vigilnav list names the version each file holds: a device that reports another one after
// its restart did not take the new firmware, and the run says so and fails.
TEST(VigilnavFirmwareFlow, ADeviceReportingAnotherVersionThanTheListNamedFails)
{
    FirmwareRig rig(devicesim::Family::Vigilnav);
    // The list names version 3.2 for allman.bin, but the file holds a 3.1 build, so after the
    // restart the device reports 3.1.
    rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), QByteArrayLiteral("3,2,5,0,allman.bin\n"));
    rig.vendor.Serve(QStringLiteral("quibbel/allman.bin"), DemoVigilnavFirmwareFile(0x05, {3, 1, 0x05, 'c', 0, 0, {}}));
    ScriptedInteraction ask;
    UserSettings settings(rig.home.filePath(QStringLiteral("PelkorLoader.ini")));

    EXPECT_FALSE(FirmwareUpdateFlow(rig.ab(), rig.log, ask, settings).Button_Firmware());

    const QStringList& lines = rig.log.lines;
    ASSERT_GE(lines.size(), 2);
    // The mismatch line comes just before the final failure line.
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Enheten rapporterar firmware 3.1 efter omstarten, inte 3.2 som installerades"))
        << qPrintable(rig.Log());
    EXPECT_EQ(lines.last(), QStringLiteral("Firmwareuppdatering misslyckades."));
}
