/*
 * Tests ApplyFactorySettings, which resets the chosen areas of an EEPROM_data image from six area
 * flags, a SaveStuff flag, a moment and an optional PIN. It also tests ParseFactoryPin and
 * TVigilPelkor::PelkorEEFactorySetting, which takes its PIN from the installation settings. Each
 * test first fills the image with a marker byte, so any range left unchanged still holds the
 * marker. Byte ranges are inspected through _byte() with inclusive bounds.
 */
#include "device/VigilnavPelkor.h"
#include "config/InstallationSettings.h"
#include "settings/FactorySettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {
// Area one stores this moment as two-digit year, month, day, hour, minute and second.
const QDateTime Now(QDate(2025, 3, 14), QTime(9, 26, 53));

EEPROM_data Filled(uint8_t value)
{
    EEPROM_data ee;
    std::memset(&ee, value, sizeof ee);
    return ee;
}

bool AllBytes(const EEPROM_data& ee, std::size_t first, std::size_t last, uint8_t value)
{
    for (std::size_t i = first; i <= last; ++i)
        if (ee._byte()[i] != value)
            return false;
    return true;
}
} // namespace

TEST(FactorySettings, AreaTwoKeepsBuildBytesOnlyWithSaveStuff)
{
    for (bool saveStuff : {true, false}) {
        EEPROM_data ee = Filled(0xA5);
        ApplyFactorySettings(ee, {false, true, false, false, false, false}, saveStuff, Now, 1234);
        // Bytes 79 to 85 keep their old value only with saveStuff. Bytes 0 to 31 and 96 to 255 are
        // never touched by area two alone.
        EXPECT_TRUE(AllBytes(ee, 79, 85, saveStuff ? 0xA5 : 0x00)) << saveStuff;
        EXPECT_TRUE(AllBytes(ee, 0, 31, 0xA5));
        EXPECT_TRUE(AllBytes(ee, 96, 255, 0xA5));
        // checksum2 and Marginal end up zero either way.
        EXPECT_EQ(ee.checksum2, 0);
        EXPECT_EQ(ee.Marginal, 0);
    }
}

TEST(FactorySettings, AreaTwoValues)
{
    EEPROM_data ee = Filled(0xFF);
    ApplyFactorySettings(ee, {false, true, false, false, false, false}, false, Now, std::nullopt);
    EXPECT_EQ(ee.DisplayMode, 1);
    EXPECT_EQ(ee.flags.Data, 0x40);
    EXPECT_EQ(ee.flags2.Data, 0x18);
    EXPECT_EQ(ee.flags8.Data, 0x04);
    for (const SpeedLimitRow& row : ee.SpeedLimits) {
        EXPECT_EQ(row.Yellow, 0);
        EXPECT_EQ(row.Red, 6);
    }
    const uint8_t bytes59to76[] = {17, 0, 0, 0, 46, 12, 69, 183, 69, 7, 1, 4, 3, 8, 8, 10, 30, 10};
    EXPECT_EQ(std::memcmp(ee._byte().data() + 59, bytes59to76, sizeof bytes59to76), 0);
    EXPECT_EQ(ee.TriggerVolt, 20);
    EXPECT_EQ(ee.SecondsTriggerLogger, 30);
    // ORing the fields checks in one expression that every one of them is zero.
    EXPECT_EQ(ee.MaxSpeed | ee.OverSpeed | ee.SpeedDistanceUnit.Data | ee.flags4.Data | ee.flags7.Data
                  | ee.AutoLogSetting | ee.MinLogMoving | ee.Look_A_Head,
              0);
}

TEST(FactorySettings, AreaOneIsTheHomePositionAndNow)
{
    EEPROM_data ee = Filled(0x11);
    ApplyFactorySettings(ee, {true, false, false, false, false, false}, false, Now, std::nullopt);
    // The bit patterns pin the exact stored floats, not just values close to them.
    EXPECT_EQ(std::bit_cast<uint32_t>(ee.lat), 0x4265AD61u);
    EXPECT_EQ(std::bit_cast<uint32_t>(ee.lon), 0x413946DCu);
    EXPECT_EQ(ee.lat, 57.419315f);
    EXPECT_EQ(ee.lon, 11.5798f);
    EXPECT_EQ(ee.SpeedType, 4);
    const uint8_t date[] = {25, 3, 14, 9, 26, 53};
    // The six date bytes follow one another from Year: 2025-03-14 09:26:53 is stored as 25, 3, 14,
    // 9, 26, 53.
    EXPECT_EQ(std::memcmp(&ee.Year, date, sizeof date), 0);
    EXPECT_TRUE(AllBytes(ee, 16, 31, 0));
    EXPECT_TRUE(AllBytes(ee, 32, 255, 0x11));
}

TEST(FactorySettings, AreaThreeTakesTheFactoryPin)
{
    EEPROM_data ee = Filled(0x22);
    ApplyFactorySettings(ee, {false, false, true, false, false, false}, false, Now, 42);
    // The given PIN is stored and area three is zeroed; bytes 122 and 123 are left out of the zero
    // checks.
    EXPECT_EQ(ee.pin, 42);
    EXPECT_TRUE(AllBytes(ee, 96, 121, 0));
    EXPECT_TRUE(AllBytes(ee, 124, 127, 0));

    EEPROM_data unset = Filled(0x22);
    ApplyFactorySettings(unset, {false, false, true, false, false, false}, false, Now, std::nullopt);
    // Without a PIN the old bytes stay, so a 0x22 fill reads back as 0x2222.
    EXPECT_EQ(unset.pin, 0x2222);
}

TEST(FactorySettings, UpperAreasClear)
{
    EEPROM_data ee = Filled(0x33);
    // Areas four to six zero bytes 128 to 255. With areas one to three off, saveStuff and the PIN
    // change nothing below byte 128.
    ApplyFactorySettings(ee, {false, false, false, true, true, true}, true, Now, 1);
    EXPECT_TRUE(AllBytes(ee, 0, 127, 0x33));
    EXPECT_TRUE(AllBytes(ee, 128, 255, 0));
}

TEST(FactorySettings, FactoryPinText)
{
    // One to four ASCII digits, with optional padding and leading zeros, are accepted. Empty text,
    // five digits, letters, a sign and non-ASCII digits give no PIN.
    const std::pair<const char*, std::optional<uint16_t>> cases[] = {
        {"1234", 1234}, {"0042", 42}, {" 7 ", 7}, {"9999", 9999},
        {"", std::nullopt}, {"12345", std::nullopt}, {"12a4", std::nullopt}, {"-1", std::nullopt}, {"١٢", std::nullopt},
    };
    for (const auto& [text, pin] : cases)
        EXPECT_EQ(ParseFactoryPin(QString::fromUtf8(text)), pin) << text;
}

TEST(FactorySettings, DeviceObjectUsesTheInstallationsFactoryPin)
{
    InstallationSettings installation;
    installation.FactoryPin = QStringLiteral("0815");
    TVigilPelkor device(installation);
    std::memset(&device.PelkorEE, 0x5C, sizeof device.PelkorEE);
    // The six flags follow the area order. The installation's "0815" becomes 815, and bytes 79 to
    // 85 are cleared because saveStuff was not passed.
    device.PelkorEEFactorySetting(false, true, true, false, false, false);
    EXPECT_EQ(device.PelkorEE.pin, 815);
    EXPECT_TRUE(AllBytes(device.PelkorEE, 79, 85, 0)); // SaveStuff is off unless asked for
    EXPECT_TRUE(AllBytes(device.PelkorEE, 0, 31, 0x5C));

    std::memset(&device.PelkorEE, 0x5C, sizeof device.PelkorEE);
    // The seventh argument turns saveStuff on, so bytes 79 to 85 keep their old value. Area five
    // zeroes gps_baud. With area three off, the PIN stays 0x5C5C.
    device.PelkorEEFactorySetting(false, true, false, false, true, false, true);
    EXPECT_TRUE(AllBytes(device.PelkorEE, 79, 85, 0x5C));
    EXPECT_EQ(device.PelkorEE.gps_baud, 0);
    EXPECT_EQ(device.PelkorEE.pin, 0x5C5C);
}
