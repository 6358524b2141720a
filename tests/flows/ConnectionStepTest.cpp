/*
 * Exercises the steps that run once a device is identified: building its identity, recording it in
 * the vendor's usage log and in user settings, and warning about old firmware. Each test attaches
 * an emulated device through Attach, which gives it vendor clients, routes its reports into a
 * RecordingSink and connects it. The vendor fixture serves a logger.txt with minimum firmware
 * numbers and records every REST call. Tests check both the warnings put to the user through
 * ScriptedInteraction and the requests sent.
 */
#include "ScriptedInteraction.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "RecordingSink.h"
#include "VendorFixture.h"

#include "app/UserSettings.h"
#include "flows/ConnectionStep.h"
#include "flows/FirmwareAgeCheck.h"
#include "flows/VendorClients.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// These are the expected warning texts, and the two differ only in the family name.
const QString PelkorTooOld =
    QStringLiteral("meddelande: Den inbyggda programvaran (firmware) är för gammal i din Pelkor och behöver uppdateras");
const QString VigilnavTooOld =
    QStringLiteral("meddelande: Den inbyggda programvaran (firmware) är för gammal i din Vigilnav och behöver uppdateras");
// This is the REST path of the usage record that RecordIdentifiedDevice posts.
const QString LogPath = QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/\"Log\"");
// The emulated Pelkor's hardware code and release version.
const QString OkPath = QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/OkPelkorFirmware/000000/2.1c0");

// What the window and the command line do once the watcher or a command has identified a device,
// against an emulated device and the vendor's stand-in.
class ConnectionStepTest : public ::testing::Test {
protected:
    void Attach(devicesim::EmulatorOptions options, const devicesim::DeviceProfile& profile = {})
    {
        // Emplacing replaces any device from an earlier loop pass, so one test can attach several
        // times.
        dev.emplace(std::move(options), vendor.Installation());
        devicesim::ApplyProfile(dev->emulator, profile);
        GiveVendorClients(*dev->device);
        // Reporting is set before connecting, so lines from the connect itself also land in log.
        ab().SetReporting(&log);
        ASSERT_TRUE(ab().LoadLoggerIni());
        ASSERT_TRUE(ab().Connect(true, true, true, true));
    }
    TVigilPelkor& ab() { return *dev->device; }

    VendorFixture vendor;
    QTemporaryDir home;
    UserSettings settings{home.filePath(QStringLiteral("PelkorLoader.ini"))};
    std::optional<EmulatedDevice> dev;
    RecordingSink log;
    ScriptedInteraction ask;

    // The control file's minimums: a Pelkor below 526 or a Vigilnav below 800 counts as too old
    // when the server cannot decide.
    void SetUp() override { vendor.Serve(QStringLiteral("logger.txt"), "PELKOR_FW 526\r\nPELKOR_GPRS_FW 530\r\nVIGILNAV_FW 800\r\n"); }
};

TEST_F(ConnectionStepTest, APelkorIsReportedOnceAndRemembered)
{
    devicesim::DeviceProfile profile;
    // The serial is expected as 0x followed by sixteen uppercase hex digits, with leading zeros
    // kept.
    profile.serial = 0x0012345678ABCDEFull;
    Attach({}, profile);
    const IdentifiedDevice device = IdentifyAttachedDevice(ab());
    EXPECT_EQ(device.SerialStr, QStringLiteral("0x0012345678ABCDEF"));
    EXPECT_TRUE(device.IdentityLine.endsWith(QStringLiteral(", ID: 0x0012345678ABCDEF")));

    RecordIdentifiedDevice(ab(), settings, device);
    EXPECT_EQ(settings.UnitId(), QStringLiteral("0x0012345678ABCDEF"));
    const auto calls = vendor.CallsTo(LogPath);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Status, 200);
    const QString record = QJsonDocument::fromJson(calls[0].Body).object().value(QLatin1String("log")).toString();
    // The record is one space-joined line: the program name and build, the computer details, the
    // serial, then the unit name, version, memory type and port.
    EXPECT_EQ(record, QStringList({QStringLiteral("PelkorLoader 6.21 260728"), ab().OperatingSystem, ab().ComputerName,
                                   ab().UserName, QStringLiteral("0x0012345678ABCDEF"), ab().UnitNameString,
                                   ab().UnitVersionString, ab().MemoryTypeString, ab().Portname})
                          .join(QLatin1Char(' ')));
    // The posted record must hold nothing the vendor fixture counts as secret.
    EXPECT_FALSE(vendor.ShowsSecret(record));
}

TEST_F(ConnectionStepTest, AUsageRecordThatFailsChangesNothing)
{
    Attach({});
    // An empty fault makes the log call fail. The serial is still stored, and nothing is reported
    // to the user.
    vendor.Server().SetFault(LogPath, {});
    const IdentifiedDevice device = IdentifyAttachedDevice(ab());
    RecordIdentifiedDevice(ab(), settings, device);
    EXPECT_EQ(vendor.CallsTo(LogPath).size(), 1);
    EXPECT_EQ(settings.UnitId(), device.SerialStr);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ConnectionStepTest, PelkorAgeWarningFromTheServerOrWithoutItFromTheControlFile)
{
    // Pelkor 2.1 is version 513, a beta build of it counts as 512.
    const struct {
        char build;
        QString serverMinimum; // empty: the server accepts every version
        bool serverDown;
        bool warned;
    } cases[] = {
        {'c', {}, false, false},
        {'c', QStringLiteral("2.2c0"), false, true},
        {'c', {}, true, true}, // 513 < 526
    };
    // With no server minimum, 513 passes. A server minimum of 2.2c0 is above 2.1c0 and warns. If
    // the server is down, the check falls back to the control file's 526.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverMinimum.toStdString() + (c.serverDown ? " server down" : ""));
        devicesim::DeviceProfile profile;
        profile.buildKind = c.build;
        Attach({}, profile);
        // Faults and recorded calls are cleared on each pass, so the one-call check counts only
        // this pass's request.
        vendor.Server().ClearFaults();
        vendor.Server().ClearCalls();
        vendorsim::RestData rest;
        if (!c.serverMinimum.isEmpty())
            rest.MinimumFirmwareByHardware.insert(QStringLiteral("000000"), c.serverMinimum);
        vendor.Server().SetRestData(rest);
        if (c.serverDown)
            vendor.Server().SetFault(OkPath, {});
        // A fresh interaction on each pass keeps asked to this pass's warnings.
        ask = ScriptedInteraction{};
        CheckFirmwareAgeAtConnection(ab(), ask);
        EXPECT_EQ(ask.asked, c.warned ? QStringList{PelkorTooOld} : QStringList{});
        // The server is asked exactly once, even when that request fails.
        EXPECT_EQ(vendor.CallsTo(OkPath).size(), 1);
        // Disconnecting lets the next pass's Attach start from a detached device.
        ab().Disconnect();
    }
}

TEST_F(ConnectionStepTest, VigilnavAgeWarningAndTheStagedImageMarkerCleared)
{
    Attach({.family = devicesim::Family::Vigilnav});
    // The first two flash bytes are set as the staged-image marker. Afterwards they read zero
    // while the third stays untouched, so only those two bytes are cleared.
    dev->emulator.WithState([](devicesim::DeviceState& s) {
        auto& flash = devicesim::Flash(s);
        flash.bytes[0] = 0xAA;
        flash.bytes[1] = 0xFF;
        flash.bytes[2] = 0x42;
    });
    CheckFirmwareAgeAtConnection(ab(), ask);
    // Vigilnav 3.1 is version 769, below the file's 800.
    ASSERT_TRUE(ab().IsFirmwareUpdateable);
    EXPECT_EQ(ask.asked, QStringList{VigilnavTooOld});
    dev->emulator.WithState([](devicesim::DeviceState& s) {
        const auto& flash = devicesim::Flash(s);
        EXPECT_EQ(flash.bytes[0], 0x00);
        EXPECT_EQ(flash.bytes[1], 0x00);
        EXPECT_EQ(flash.bytes[2], 0x42);
    });
    // A Vigilnav is judged by the control file alone and never calls the Pelkor server check.
    EXPECT_TRUE(vendor.CallsTo(OkPath).isEmpty());
}

} // namespace
