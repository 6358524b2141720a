/*
 * Checks attaching to emulated Vigilnav devices through ProfiledDevice. Behind an FTDI adapter,
 * the firmware version and flash chip in the profile decide the model, capabilities and memory.
 * The link runs at 250000 baud while attached, and detaching sends 'D' and leaves the device at
 * its own speed again. Behind the maker's adapter, a model 3 gets fixed flash geometry and its
 * logger data with no speed change. The remaining tests cover the attach status, an unreadable
 * flash header, and failures during attach or detach, which must leave the device detached and,
 * once the speed was changed, back at its own speed.
 */
#include "FlashMemory.h"
#include "ProfiledDevice.h"
#include "QtPrinters.h"
#include "device/IdentityRules.h"

#include <gtest/gtest.h>

namespace {

using devicesim::DeviceProfile;

// One firmware profile and the values the attach must report for it.
struct FtdiCase {
    const char* title;
    uint8_t verHi, verLo;
    uint32_t baud;
    uint32_t flashPages; // 0: the emulator's standard chip
    const char* memory;
    const char* version;
    int model;
    bool updateable;
    uint16_t eepromsize;
    bool gpsTalk;
};

// Lets gtest print a failing case by its title.
void PrintTo(const FtdiCase& c, std::ostream* os)
{
    *os << c.title;
}

class VigilnavBehindFtdi : public testing::TestWithParam<FtdiCase> {};

TEST_P(VigilnavBehindFtdi, FirmwareDecidesCapabilitiesAndTheSpeedIsRestored)
{
    const FtdiCase& c = GetParam();
    DeviceProfile profile;
    profile.verHi = c.verHi;
    profile.verLo = c.verLo;
    profile.ftdiBaud = c.baud;
    if (c.flashPages != 0)
        profile.ftdiFlashPages = c.flashPages;
    ProfiledDevice dev(profile, VigilnavOn(AdapterKind::Ftdi));
    ASSERT_TRUE(dev.Attach()) << dev.device->VigilnavAttachError;
    const TVigilPelkor& d = *dev.device;
    EXPECT_TRUE(d.IsVigilnav);
    EXPECT_FALSE(d.IsPelkor);
    EXPECT_TRUE(d.IsCam);
    // init_bps keeps the speed the device listened at before the attach.
    EXPECT_EQ(d.init_bps, c.baud);
    EXPECT_EQ(d.UnitNameString, QStringLiteral("Vigilnav"));
    EXPECT_EQ(d.UnitVersionString, QString::fromUtf8(c.version));
    EXPECT_EQ(d.IsModel, c.model);
    EXPECT_EQ(d.IsFirmwareUpdateable, c.updateable);
    EXPECT_EQ(d.eepromsize, c.eepromsize);
    EXPECT_EQ(d.IsGPSTalkCapable, c.gpsTalk);
    EXPECT_EQ(d.MemoryTypeString, QString::fromUtf8(c.memory));
    EXPECT_EQ(d.pagesize, 32);
    EXPECT_EQ(d.MaxCam, VigilnavMaxCam(d.flashsize));
    // While attached, both the port and the device run at 250000.
    EXPECT_EQ(d.Port->CurrentBaudrate, 250000u);
    EXPECT_EQ(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.listenSpeed; }), 250000u);
    EXPECT_EQ(dev.device->GetSerial(), profile.checkNum);

    ASSERT_TRUE(dev.device->Disconnect());
    EXPECT_TRUE(dev.Detached());
    EXPECT_EQ(dev.device->LastPortname, dev.emulator.NodePath());
    // After the detach the device listens at its starting speed again, and the last thing sent was
    // 'D'.
    EXPECT_EQ(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.listenSpeed; }), c.baud);
    EXPECT_EQ(dev.Received().back(), std::vector<uint8_t>{'D'});
}

// In these cases verHi 0 reports Modell 1 and verHi 1 Modell 2. 1024 flash pages give 24FC256 and
// the standard chip gives 24FC512. Updateability and a 128-byte EEPROM appear from 2.5, and GNSS
// pass-through at 2.9.
INSTANTIATE_TEST_SUITE_P(
    Firmware, VigilnavBehindFtdi,
    testing::Values(FtdiCase{"v2_4_no_eeprom", 2, 4, 9600, 0, "24FC512", "2.4 0x05", 0, false, 0, false},
                    FtdiCase{"v2_5_eeprom_at_4800", 2, 5, 4800, 1024, "24FC256", "2.5 0x05", 0, true, 128, false},
                    FtdiCase{"v2_9_gnss_passthrough", 2, 9, 9600, 0, "24FC512", "2.9 0x05", 0, true, 128, true},
                    FtdiCase{"model_1", 0, 9, 9600, 1024, "24FC256", "0.9 (Modell 1) 0x05", 1, false, 0, false},
                    FtdiCase{"model_2_at_4800", 1, 5, 4800, 0, "24FC512", "1.5 (Modell 2) 0x05", 2, false, 0, false}),
    [](const testing::TestParamInfo<FtdiCase>& p) { return std::string(p.param.title); });

TEST(VigilnavModel3, FixedGeometryAndLoggerSuffix)
{
    DeviceProfile profile;
    profile.hardware = 0x45;
    profile.logCount = 7;
    profile.lastPosition = {5, 3, 10, 8, 15, 0};
    ProfiledDevice dev(profile, VigilnavOn(AdapterKind::Maker));
    ASSERT_TRUE(dev.Attach()) << dev.device->VigilnavAttachError;
    const TVigilPelkor& d = *dev.device;
    EXPECT_EQ(d.IsModel, 3);
    EXPECT_EQ(d.MemoryTypeString, QStringLiteral("AT45DB041"));
    // Model 3's flash is fixed: 2048 pages of 264 bytes give 540672 bytes.
    EXPECT_EQ(d.pagesize, 264);
    EXPECT_EQ(d.pages, 2048u);
    EXPECT_EQ(d.flashsize, 540672u);
    EXPECT_EQ(d.MaxCam, 54065);
    EXPECT_EQ(d.UnitVersionString, QStringLiteral("3.1L (Modell 3) 0x45"));
    EXPECT_TRUE(d.IsLogger);
    EXPECT_EQ(d.eepromsize, 128);
    EXPECT_EQ(d.LatestLogg, QDateTime(QDate(2024, 10, 24), QTime(8, 15), Qt::UTC));
    EXPECT_EQ(d.Vigilnav_Type.Year, 2018);
    EXPECT_EQ(d.Port->CurrentBaudrate, 9600u); // the maker's interface needs no speed change
}

TEST(VigilnavModel3, AttachStatusFourAcceptedOtherRefused)
{
    struct Case {
        uint8_t status;
        bool attached;
        int32_t vigilnavError;
    };
    // Status 4 attaches; status 1 is refused with VigilnavAttachError -2 and leaves the device
    // unconnected. Each case builds its own device.
    for (const Case c : {Case{4, true, 0}, Case{1, false, -2}}) {
        ProfiledDevice dev({}, VigilnavOn(AdapterKind::Maker));
        dev.emulator.WithState([&](devicesim::DeviceState& s) { s.vigilnavAttachStatus = c.status; });
        EXPECT_EQ(dev.Attach(), c.attached) << int(c.status);
        EXPECT_EQ(dev.device->VigilnavAttachError, c.vigilnavError);
        EXPECT_EQ(dev.device->IsConnected, c.attached);
    }
}

} // namespace

namespace {

TEST(VigilnavBehindFtdiDetails, UnreadableFlashHeaderMeansUnknownMemory)
{
    ProfiledDevice dev({}, VigilnavOn(AdapterKind::Ftdi));
    // Overwriting byte 5 of the flash header with 0xFF leaves the chip unrecognised; the attach
    // still succeeds, but with flashsize and MaxCam at 0.
    dev.emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).bytes[5] = 0xFF; });
    ASSERT_TRUE(dev.Attach());
    EXPECT_EQ(dev.device->MemoryTypeString, QStringLiteral("Unknown"));
    EXPECT_EQ(dev.device->flashsize, 0u);
    EXPECT_EQ(dev.device->MaxCam, 0);
}

TEST(VigilnavBehindFtdiDetails, IdentityChangedAfterSpeedChangeFails)
{
    // The second "&B", at 250000 baud, answers with another hardware byte.
    int identities = 0;
    ProfiledDevice dev({}, VigilnavOn(AdapterKind::Ftdi));
    dev.emulator.SetCommand('B', devicesim::ArgLayout::None(), [&identities](devicesim::DeviceState& s, const devicesim::CommandArgs&) {
        auto record = devicesim::Identity(s).vigilnavIdentity;
        // Only the second identity answer, the one at 250000 baud, has its third byte flipped.
        if (++identities > 1)
            record[2] ^= 0x01;
        return devicesim::Answer::Data({record.begin(), record.end()});
    });
    // The mismatch fails the attach with VigilnavAttachError -5 and Error -4, detaches, and bans
    // no port.
    EXPECT_FALSE(dev.Attach());
    EXPECT_EQ(dev.device->VigilnavAttachError, -5);
    EXPECT_EQ(dev.device->Error, -4);
    EXPECT_TRUE(dev.Detached());
    EXPECT_TRUE(dev.device->BannedList.isEmpty());
}

TEST(VigilnavBehindFtdiDetails, DetachThatCannotRestoreTheSpeedClosesThePort)
{
    bool changed = false;
    ProfiledDevice dev({}, VigilnavOn(AdapterKind::Ftdi));
    ASSERT_TRUE(dev.Attach());
    // Installed after a good attach, so only the detach's identity check sees byte 0 flipped.
    dev.emulator.SetCommand('B', devicesim::ArgLayout::None(), [&changed](devicesim::DeviceState& s, const devicesim::CommandArgs&) {
        changed = true;
        auto record = devicesim::Identity(s).vigilnavIdentity;
        record[0] ^= 0x01;
        return devicesim::Answer::Data({record.begin(), record.end()});
    });
    // A detach that cannot confirm the device fails, closes the port and forgets both its name and
    // the last name.
    EXPECT_FALSE(dev.device->Disconnect());
    EXPECT_TRUE(changed);
    EXPECT_TRUE(dev.Detached());
    EXPECT_TRUE(dev.device->Portname.isEmpty());
    EXPECT_TRUE(dev.device->LastPortname.isEmpty());
}

} // namespace

namespace {

// One garbled answer to the search's first "&A" must not outlive the attempt that found the
// device: every later command checks Error.
TEST(VigilnavBehindFtdiDetails, AGarbledSearchAnswerLeavesNoErrorBehind)
{
    ProfiledDevice dev({}, VigilnavOn(AdapterKind::Ftdi));
    dev.emulator.CorruptAnswer(1, 0, 'G');
    ASSERT_TRUE(dev.Attach()) << dev.device->VigilnavAttachError;
    // Error is left at None and a later command still succeeds, so the garbled answer did not
    // carry over into the attached session.
    EXPECT_EQ(dev.device->Error, DeviceError::None);
    EXPECT_EQ(dev.device->MemoryTypeString, QStringLiteral("24FC512")); // the flash header was read
    EXPECT_TRUE(dev.device->SetVigilnavAddress(0)) << dev.device->ErrorString.toStdString();
    EXPECT_TRUE(dev.device->Disconnect());
}

// Once the device was told to change speed, a failed attach puts it back at its own speed and
// out of command mode.
TEST(VigilnavBehindFtdiDetails, AFailureAfterTheSpeedChangeRestoresTheDevice)
{
    int identities = 0;
    ProfiledDevice dev({}, VigilnavOn(AdapterKind::Ftdi));
    dev.emulator.SetCommand('B', devicesim::ArgLayout::None(), [&identities](devicesim::DeviceState& s, const devicesim::CommandArgs&) {
        const auto record = devicesim::Identity(s).vigilnavIdentity;
        const size_t keep = ++identities == 2 ? 5 : record.size(); // the first answer at 250000 is cut short
        return devicesim::Answer::Data({record.begin(), record.begin() + keep});
    });
    EXPECT_FALSE(dev.Attach());
    // The short answer fails the attach with -4; the device is put back at 9600 baud, out of
    // command mode, with 'D' the last byte sent.
    EXPECT_EQ(dev.device->VigilnavAttachError, -4);
    EXPECT_TRUE(dev.Detached());
    EXPECT_EQ(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.listenSpeed; }), 9600u);
    EXPECT_FALSE(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.commandMode; }));
    EXPECT_EQ(dev.Received().back(), std::vector<uint8_t>{'D'});
}

} // namespace
