/*
 * Attaches the device object to an emulated Pelkor built from a DeviceProfile and checks what it
 * reads: name, version text, memory, flags, latest log date, serial and detaching. ProfiledDevice
 * owns both the emulator and the device object and fixes today. Attach calls Connect, after which
 * the tests read the object's fields and the commands the emulator received. The parameterised
 * suite covers version and config combinations, and the other tests each follow a single path.
 */
#include "ProfiledDevice.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using devicesim::DeviceProfile;

// One attach case: the profile bytes given to the emulator, followed by the expected identity.
// title names the test instance.
struct PelkorCase {
    const char* title;
    uint8_t verHi, verLo, configHi, configLo, softwareConfig;
    char buildKind;
    uint8_t build;
    const char* name;
    const char* version;
    const char* memory;
    int model;
    uint16_t eepromsize;
    bool flashChecksum;
};

// Makes gtest print a failing parameter as its title instead of raw bytes.
void PrintTo(const PelkorCase& c, std::ostream* os)
{
    *os << c.title;
}

class PelkorAttach : public testing::TestWithParam<PelkorCase> {};

// Copies the case bytes into a profile, attaches, and compares the identity fields with the case.
// The port must be the emulator's node and the start rate 9600.
TEST_P(PelkorAttach, IdentifiesModelVersionAndMemory)
{
    const PelkorCase& c = GetParam();
    DeviceProfile profile;
    profile.verHi = c.verHi;
    profile.verLo = c.verLo;
    profile.configHi = c.configHi;
    profile.configLo = c.configLo;
    profile.softwareConfig = c.softwareConfig;
    profile.buildKind = c.buildKind;
    profile.build = c.build;
    ProfiledDevice dev(profile);
    ASSERT_TRUE(dev.Attach()) << dev.device->PelkorAttachError;
    const TVigilPelkor& d = *dev.device;
    EXPECT_TRUE(d.IsPelkor);
    EXPECT_FALSE(d.IsVigilnav);
    EXPECT_TRUE(d.IsFirmwareUpdateable);
    EXPECT_EQ(d.UnitNameString, QString::fromUtf8(c.name));
    EXPECT_EQ(d.UnitVersionString, QString::fromUtf8(c.version));
    EXPECT_EQ(d.MemoryTypeString, QString::fromUtf8(c.memory));
    EXPECT_EQ(d.IsModel, c.model);
    EXPECT_EQ(d.eepromsize, c.eepromsize);
    // The uint32_t widens pagesize before the multiplication.
    EXPECT_EQ(d.flashsize, uint32_t{d.pagesize} * d.pages);
    EXPECT_EQ(d.IsFlashChecksum, c.flashChecksum);
    EXPECT_EQ(d.Portname, dev.emulator.NodePath());
    EXPECT_EQ(d.init_bps, 9600u);
    EXPECT_EQ(d.PelkorAttachError, 0);
}

// softwareConfig adds words to the version text: 0x06 adds Logger Cam and 0x08 adds Betalstation.
// The name lambda turns each title into the instance name.
INSTANTIATE_TEST_SUITE_P(
    Profiles, PelkorAttach,
    testing::Values(
        PelkorCase{"bit1_beats_bit0", 1, 8, 0x00, 0x03, 0x06, 'b', 3,
                   "Pelkor", "1.8 beta 3 Logger Cam", "128Mbit", 4, 512, true},
        PelkorCase{"v1_0_gprs_paystation", 1, 0, 0x40, 0x01, 0x08, 'c', 0,
                   "Pelkor GPRS", "1.0 Betalstation", "64Mbit", 5, 128, false},
        PelkorCase{"release_without_suffix_wifi", 1, 8, 0x20, 0x10, 0x00, 'c', 0,
                   "Pelkor WiFi BLE", "1.8", "32Mbit", 6, 128, true},
        PelkorCase{"unknown_kind_reads_alpha_0", 1, 8, 0x00, 0x00, 0x00, 0, 7,
                   "Pelkor", "1.8 alpha 0", "32Mbit", 4, 128, false},
        PelkorCase{"alpha5_no_flash_checksum", 1, 8, 0x00, 0x00, 0x00, 'a', 5,
                   "Pelkor", "1.8 alpha 5", "32Mbit", 4, 128, false},
        PelkorCase{"beta0_flash_checksum", 1, 8, 0x00, 0x00, 0x00, 'b', 0,
                   "Pelkor", "1.8 beta 0", "32Mbit", 4, 128, true},
        PelkorCase{"v1_7_build6_flash_checksum", 1, 7, 0x00, 0x00, 0x00, 'a', 6,
                   "Pelkor", "1.7 alpha 6", "32Mbit", 4, 128, true}),
    [](const testing::TestParamInfo<PelkorCase>& p) { return std::string(p.param.title); });

// configLo 0x03 picks the PIC32 geometry of 4096 pages of 4096 bytes. softwareConfig 0x0E sets the
// cam, logger and pay-station flags. The unknown build kind is read as alpha, and its build number
// 7 is stored in PelkorEE as 0.
TEST(PelkorAttachDetails, FlagsAndUnknownKindResetInImage)
{
    DeviceProfile profile;
    profile.verHi = 1;
    profile.verLo = 8;
    profile.configLo = 0x03;
    profile.softwareConfig = 0x0E;
    profile.buildKind = 0;
    profile.build = 7;
    ProfiledDevice dev(profile);
    ASSERT_TRUE(dev.Attach());
    const TVigilPelkor& d = *dev.device;
    EXPECT_TRUE(d.IsPic32);
    EXPECT_TRUE(d.IsCam);
    EXPECT_TRUE(d.IsLogger);
    EXPECT_TRUE(d.IsPayStation);
    EXPECT_TRUE(d.IsGPSTalkCapable);
    EXPECT_EQ(d.pagesize, 4096);
    EXPECT_EQ(d.pages, 4096u);
    EXPECT_EQ(d.VersionType, QStringLiteral("alpha"));
    EXPECT_EQ(d.PelkorEE.BV_subversion, 0);
    // The 512-byte EEPROM is read with the 16-bit command.
    bool readWide = false;
    // Looks at the first byte of every command the emulator received.
    for (const auto& command : dev.Received())
        readWide = readWide || command.front() == 'u';
    EXPECT_TRUE(readWide);
}

// The last position is year 5, month 3, day 10. With three log entries, it lies more than 7168
// days before the fixed today, so it is moved forward once. The corrected parts are stored in
// PelkorEE with a two-digit year, and Date7168Bug stays false.
TEST(PelkorAttachDetails, LastLogDateRollsOverAndEepromDateIsCorrected)
{
    DeviceProfile profile;
    profile.softwareConfig = 0x04;
    profile.logCount = 3;
    profile.lastPosition = {5, 3, 10, 12, 30, 45};
    ProfiledDevice dev(profile);
    ASSERT_TRUE(dev.Attach());
    const TVigilPelkor& d = *dev.device;
    EXPECT_EQ(d.LatestLogg, QDateTime(QDate(2024, 10, 24), QTime(12, 30, 45), Qt::UTC));
    EXPECT_EQ(d.PelkorEE.Year, 24);
    EXPECT_EQ(d.PelkorEE.Month, 10);
    EXPECT_EQ(d.PelkorEE.Day, 24);
    EXPECT_EQ(d.PelkorEE.Hour, 12);
    EXPECT_EQ(d.PelkorEE.Minute, 30);
    EXPECT_EQ(d.PelkorEE.Second, 45);
    EXPECT_FALSE(d.Date7168Bug);
}

// With softwareConfig 0x04 and no log count set in the profile, LatestLogg keeps the NoLogDate
// value.
TEST(PelkorAttachDetails, NoLogEntriesKeepsTheNoLogDate)
{
    DeviceProfile profile;
    profile.softwareConfig = 0x04;
    ProfiledDevice dev(profile);
    ASSERT_TRUE(dev.Attach());
    EXPECT_EQ(dev.device->LatestLogg, DeviceIdentity::NoLogDate());
}

// After NakCommand(1, 0x10), attach still succeeds, and it ends with Error 0 and an empty
// ErrorString.
TEST(PelkorAttachDetails, NakWithReadableFlagsIsAcceptedAndCleared)
{
    ProfiledDevice dev;
    dev.emulator.NakCommand(1, 0x10);
    ASSERT_TRUE(dev.Attach());
    EXPECT_EQ(dev.device->Error, 0);
    EXPECT_TRUE(dev.device->ErrorString.isEmpty());
}

// A corrupt EEPROM gives Pelkor error -2 and an ignored attach gives -3. In both cases the
// Vigilnav probe records -1 and Error is -4, and the port ends closed with no remembered
// LastPortname.
TEST(PelkorAttachDetails, FailedProbesEndDetached)
{
    struct Case {
        const char* title;
        DeviceProfile profile;
        int32_t pelkorError;
    };
    DeviceProfile corrupt;
    corrupt.corruptEeprom = true;
    DeviceProfile refusing;
    refusing.refuseAttach = true;
    // A device that ignores "*a" goes on with its normal output, which is no status byte.
    for (const Case& c : {Case{"corrupt EEPROM", corrupt, -2}, Case{"attach ignored", refusing, -3}}) {
        SCOPED_TRACE(c.title);
        ProfiledDevice dev(c.profile);
        EXPECT_FALSE(dev.Attach());
        EXPECT_EQ(dev.device->PelkorAttachError, c.pelkorError);
        EXPECT_EQ(dev.device->VigilnavAttachError, -1);
        EXPECT_EQ(dev.device->Error, -4);
        EXPECT_FALSE(dev.device->IsPelkor);
        EXPECT_TRUE(dev.Detached());
        EXPECT_TRUE(dev.device->LastPortname.isEmpty());
    }
}

// Disconnect sends 'b' as its last command, which takes the emulator out of command mode. It moves
// Portname into LastPortname. A second Disconnect on the closed port still returns true.
TEST(PelkorDetach, LeavesCommandModeAndRemembersThePort)
{
    DeviceProfile profile;
    profile.serial = 0x0102030405060708ull;
    ProfiledDevice dev(profile);
    ASSERT_TRUE(dev.Attach());
    EXPECT_EQ(dev.device->GetSerial(), 0x0102030405060708ull);
    EXPECT_EQ(dev.device->Pelkor300.VerHW, 3);
    ASSERT_TRUE(dev.device->Disconnect());
    EXPECT_TRUE(dev.Detached());
    EXPECT_TRUE(dev.device->Portname.isEmpty());
    EXPECT_EQ(dev.device->LastPortname, dev.emulator.NodePath());
    EXPECT_EQ(dev.Received().back(), std::vector<uint8_t>{'b'});
    EXPECT_FALSE(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.commandMode; }));
    // Identity stays for the buttons after detaching.
    EXPECT_TRUE(dev.device->IsPelkor);
    EXPECT_TRUE(dev.device->Disconnect());
}

TEST(PelkorSerial, UnreadableBootLoaderRecordGivesOne)
{
    ProfiledDevice dev;
    ASSERT_TRUE(dev.Attach());
    // With one answer dropped by the emulator, the boot-loader record cannot be read and GetSerial
    // falls back to 1.
    dev.emulator.DropAnswer(1);
    EXPECT_EQ(dev.device->GetSerial(), 1u);
}

} // namespace
