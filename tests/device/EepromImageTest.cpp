/*
 * Checks how the Pelkor and Vigilnav settings images move between device and object.
 * detachedPelkor fakes firmware 2.1 and a 512-byte EEPROM so that LoadPelkorEE can check a
 * buffer's checksums with no device attached. stampedImage supplies a patterned image with valid
 * checksums. The device tests attach a ProfiledDevice whose profile sets the EEPROM size, log
 * count and last-position date. They then inspect the frames the device received and its stored
 * EEPROM after each save.
 */
#include "ProfiledDevice.h"
#include "QtPrinters.h"
#include "device/EepromRules.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using devicesim::DeviceProfile;
using devicesim::DeviceTime;
using Image = std::array<uint8_t, PelkorImageSize>;

// A device object that knows its firmware and EEPROM size without a device behind it.
TVigilPelkor& detachedPelkor(ProfiledDevice& dev, uint16_t eepromsize)
{
    dev.device->VerHi = 2;
    dev.device->VerLo = 1;
    dev.device->eepromsize = eepromsize;
    return *dev.device;
}

Image stampedImage()
{
    Image image{};
    // Byte i holds i + 1, so every area has nonzero data; byte 255 wraps to 0 but is a checksum
    // slot anyway.
    std::iota(image.begin(), image.end(), uint8_t{1});
    image[10] = 25; // a real last-position date: 2025-06-01
    image[11] = 6;
    image[12] = 1;
    // Stamped after the date bytes are set, so that area 1's checksum covers them.
    StampPelkorChecksums(image, 2, 1, 512);
    return image;
}

TEST(PelkorEepromFromBuffer, ChecksumsGuardAreasOneToThreeOnly)
{
    ProfiledDevice dev;
    TVigilPelkor& d = detachedPelkor(dev, 512);
    const Image zero{};
    d.PelkorEE.pin = 4321;
    // With checksum checking on, an all-zero image is refused.
    EXPECT_FALSE(d.LoadPelkorEE(true, 1, zero.data()));
    EXPECT_EQ(d.PelkorEE.pin, 4321); // left as it was

    Image upperChanged = stampedImage();
    // Bytes 130 and 240 lie in areas 4 to 6, which reading does not check. The load succeeds and
    // copies all 256 bytes, changed ones included.
    upperChanged[130] ^= 0xFF;
    upperChanged[240] ^= 0xFF;
    ASSERT_TRUE(d.LoadPelkorEE(true, 1, upperChanged.data()));
    EXPECT_TRUE(std::equal(upperChanged.begin(), upperChanged.end(), d.PelkorEE._byte().begin()));

    Image lowerChanged = stampedImage();
    // Byte 100 is in area 3, which firmware 2.1 checks. The same image loads once checking is
    // turned off.
    lowerChanged[100] ^= 0xFF;
    EXPECT_FALSE(d.LoadPelkorEE(true, 1, lowerChanged.data()));
    EXPECT_TRUE(d.LoadPelkorEE(false, 1, lowerChanged.data()));
}

TEST(PelkorEepromDevice, SmallEepromReadsZeroUpperHalfAndWritesExactly128Bytes)
{
    ProfiledDevice dev;
    ASSERT_TRUE(dev.Attach());
    TVigilPelkor& d = *dev.device;
    // Poisoning the upper half shows that a 128-byte load clears those bytes rather than leaving
    // them as they were.
    std::fill(d.PelkorEE._byte().begin() + 128, d.PelkorEE._byte().end(), uint8_t{0x55});
    ASSERT_TRUE(d.LoadPelkorEE(true));
    EXPECT_TRUE(std::all_of(d.PelkorEE._byte().begin() + 128, d.PelkorEE._byte().end(), [](uint8_t b) { return b == 0; }));

    d.PelkorEE.pin = 1234;
    ASSERT_TRUE(d.SavePelkorEE());
    const std::vector<uint8_t> frame = dev.Received().back();
    // 'f' plus two length bytes (0, 128) plus the 128 data bytes.
    ASSERT_EQ(frame.size(), 3u + 128u);
    EXPECT_EQ(frame[0], 'f');
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[2], 128);
    // The device keeps exactly the lower 128 bytes, equal to the object's image after the save.
    const std::vector<uint8_t> stored = dev.DeviceEeprom();
    ASSERT_EQ(stored.size(), 128u);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), d.PelkorEE._byte().begin()));
    // What was written reads back with valid checksums.
    EXPECT_TRUE(d.LoadPelkorEE(true));
    EXPECT_EQ(d.PelkorEE.pin, 1234);
}

TEST(PelkorEepromDevice, LargeEepromWrites256BytesWithAllSixChecksums)
{
    DeviceProfile profile;
    // This config value gives the device the larger EEPROM; the save switches to the 't' frame
    // with a 16-bit length.
    profile.configLo = 0x02;
    ProfiledDevice dev(profile);
    ASSERT_TRUE(dev.Attach());
    TVigilPelkor& d = *dev.device;
    d.PelkorEE.gps_baud = 2;
    ASSERT_TRUE(d.SavePelkorEE());
    const std::vector<uint8_t> frame = dev.Received().back();
    ASSERT_EQ(frame.size(), 5u + 256u);
    EXPECT_EQ(frame[0], 't');
    // Bytes 3 and 4 carry the length little-endian: 0x00 | 0x01 << 8 = 256.
    EXPECT_EQ(frame[3] | frame[4] << 8, 256);
    // The save stamps the checksums into PelkorEE itself: area 5's byte is the XOR checksum over
    // 160..222.
    EXPECT_EQ(d.PelkorEE.checksum5, XorChecksum(d.PelkorEE._byte(), 160, 222));
    EXPECT_EQ(dev.DeviceEeprom()[160], 2);
}

TEST(PelkorEepromDevice, DateCorrectionAndDateFault)
{
    struct Case {
        DeviceTime stored;
        DeviceTime loaded;
        bool fault;
    };
    // 2005-03-10 moves forward 7168 days to 2024-10-24, with the time untouched. Year 61 in March
    // is the device's date fault: it is kept as stored and Date7168Bug is set.
    const Case cases[] = {
        {{5, 3, 10, 7, 8, 9}, {24, 10, 24, 7, 8, 9}, false},
        {{61, 3, 1, 7, 8, 9}, {61, 3, 1, 7, 8, 9}, true},
    };
    for (const Case& c : cases) {
        DeviceProfile profile;
        profile.lastPosition = c.stored;
        ProfiledDevice dev(profile);
        ASSERT_TRUE(dev.Attach());
        const EEPROM_data& ee = dev.device->PelkorEE;
        const DeviceTime loaded{ee.Year, ee.Month, ee.Day, ee.Hour, ee.Minute, ee.Second};
        EXPECT_EQ(std::tie(loaded.year, loaded.month, loaded.day, loaded.hour, loaded.minute, loaded.second),
                  std::tie(c.loaded.year, c.loaded.month, c.loaded.day, c.loaded.hour, c.loaded.minute, c.loaded.second));
        EXPECT_EQ(dev.device->Date7168Bug, c.fault);
    }
}

class VigilnavEeprom : public testing::Test {
protected:
    // A Vigilnav device reached through the Maker adapter, with 40 logs and a last position of
    // 25-12-24 18:05:00.
    VigilnavEeprom()
        : dev(profile(), VigilnavOn(AdapterKind::Maker))
    {
    }

    static DeviceProfile profile()
    {
        DeviceProfile p;
        p.logCount = 40;
        p.lastPosition = {25, 12, 24, 18, 5, 0};
        return p;
    }

    ProfiledDevice dev;
};

TEST_F(VigilnavEeprom, LoadSwapsTheYear)
{
    ASSERT_TRUE(dev.Attach());
    const VIGILNAVEE_STRUCT& ee = dev.device->VigilnavEE;
    // The stored year byte 25 comes back as Year 2019.
    EXPECT_EQ(ee.Year, 2019);
    EXPECT_EQ(ee.NumLog, 40);
    EXPECT_EQ(ee.MaxPos, 20000);
    EXPECT_EQ(ee.LastDay, 24);
}

TEST_F(VigilnavEeprom, AnswerOneByteShortFails)
{
    ASSERT_TRUE(dev.Attach());
    // 'J' is replaced by an answer of 128 bytes, which the load rejects as too short.
    dev.emulator.SetCommand('J', devicesim::ArgLayout::None(), [](devicesim::DeviceState&, const devicesim::CommandArgs&) {
        return devicesim::Answer::Data(std::vector<uint8_t>(128, 0x11));
    });
    EXPECT_FALSE(dev.device->LoadVigilnavEE());
    EXPECT_EQ(dev.device->Error, -4);
    EXPECT_EQ(dev.device->ErrorString, QStringLiteral("Kan ej läsa eeprom"));
    // The failed load leaves VigilnavEE as the attach filled it.
    EXPECT_EQ(dev.device->VigilnavEE.NumLog, 40);
}

TEST_F(VigilnavEeprom, SaveWritesTheSettingsPartOnly)
{
    ASSERT_TRUE(dev.Attach());
    const std::vector<uint8_t> before = dev.DeviceEeprom();
    dev.device->VigilnavEE.MaxPos = 12345;
    dev.device->VigilnavEE.ID_Num = 99; // never written
    ASSERT_TRUE(dev.device->SaveVigilnavEE());
    const auto received = dev.Received();
    // A block size of 29 is set first, then the data frame is sent: its command byte, 0x10, and 29
    // bytes.
    EXPECT_EQ(received[received.size() - 2], (std::vector<uint8_t>{'H', 0, 29}));
    EXPECT_EQ(received.back().size(), 2u + 29u);
    EXPECT_EQ(received.back()[1], 0x10);
    const std::vector<uint8_t> after = dev.DeviceEeprom();
    // The first 16 bytes stay as they were, and MaxPos lands at bytes 16 and 17 little-endian.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 16, after.begin()));
    EXPECT_EQ(after[16] | after[17] << 8, 12345);
}

TEST_F(VigilnavEeprom, SaveFailsWithoutAnswer)
{
    ASSERT_TRUE(dev.Attach());
    dev.emulator.SetCommand('I', devicesim::ArgLayout::None(),
                            [](devicesim::DeviceState&, const devicesim::CommandArgs&) { return devicesim::Answer::None(); });
    EXPECT_FALSE(dev.device->SaveVigilnavEE());
    EXPECT_EQ(dev.device->Error, -6);
    EXPECT_EQ(dev.device->ErrorString, QStringLiteral("Kan ej skriva data till eeprom"));
}

} // namespace
