/*
 * Tests GetPersonalCams, which counts a device's database cameras and reads the personal positions
 * stored after them. The images are first built in memory and then served by an emulated device
 * over the serial line. Helpers assemble Pelkor flash and EEPROM images, and Vigilnav flash images
 * made of a header followed by position records. The fixture loads the images into the emulator,
 * connects, and clears the command log, so each test sees only the commands its own calls sent.
 */
#include "DemoDevice.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "PelkorDemoImage.h"
#include "PelkorImageBuilder.h"

#include "records/Pic32.h"
#include "device/EepromRules.h"
#include "records/Pelkor.MapData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace devicesim;

namespace {

// Address of the first area in built images; the device tests look for the personal area relative
// to it.
constexpr uint32_t CameraAreaStart = PelkorImageBuilder::FirstAreaAddress;

struct Place {
    float lat;
    float lon;
};

// A Pelkor flash: a camera area of `cameras` database cameras with the personal positions right
// behind them, and a few reserved slots.
std::vector<uint8_t> PelkorFlash(uint32_t flashsize, int cameras, const std::vector<Place>& personal)
{
    std::vector<uint8_t> cams;
    for (int i = 0; i < cameras; ++i) {
        const auto c = EncodeCamera(57.0f + 0.01f * float(i), 12.0f, 70, 0x01);
        cams.insert(cams.end(), c.begin(), c.end());
    }
    for (const Place& p : personal) {
        const auto c = EncodeCamera(p.lat, p.lon, 50, 0x23);
        cams.insert(cams.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> flash = PelkorImageBuilder().Area(PelkorArea::Cam, cams, uint32_t(cameras), 100).Build(flashsize);
    return flash;
}

// The 256-byte settings image of a Pelkor 2.1 with 128 bytes of EEPROM, counting `personal`.
std::vector<uint8_t> PelkorEeprom(uint16_t personal)
{
    std::array<uint8_t, 256> image{};
    // The personal count is copied at byte 120 in host byte order, before the checksums are
    // stamped, so the checksums cover it.
    std::memcpy(image.data() + 120, &personal, 2);
    StampPelkorChecksums(image, 2, 1, 128);
    return {image.begin(), image.end()};
}

// A device object for a Pelkor 2.1 whose images are read from memory instead of the device.
void AsPelkor21(TVigilPelkor& ab, uint32_t flashsize)
{
    ab.IsPelkor = true;
    ab.VerHi = 2;
    ab.VerLo = 1;
    ab.flashsize = flashsize;
}

MemPos Record(float lat, float lon, bool personal)
{
    // Flags 0x21 mark a record as personal, and 0x01 leaves it a plain camera.
    return MemPos{FloatToPic32(lat), FloatToPic32(lon), uint8_t(personal ? 0x21 : 0x01), 70};
}

// A Vigilnav flash: the header with MaxPos and memory type, then the records.
std::vector<uint8_t> VigilnavFlash(uint32_t flashsize, uint8_t memoryType, const std::vector<MemPos>& records)
{
    // Unused flash reads 0xFF; the records start at byte 16, after the header.
    std::vector<uint8_t> flash(flashsize, 0xFF);
    CFG header{};
    // MaxPos holds the record count, which the read reports as NumCam.
    header.MaxPos = uint16_t(records.size());
    header.MemoryType = memoryType;
    header.TimeBeforeWarning = 9;
    std::memcpy(flash.data(), &header, sizeof header);
    std::memcpy(flash.data() + 16, records.data(), records.size() * sizeof(MemPos));
    return flash;
}

} // namespace

TEST(GetPersonalCams, PelkorImagesCountGoodAndBadPositions)
{
    struct Case {
        const char* name;
        std::vector<Place> personal;
        int numPC;
        int numBadPC;
    };
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"two good", {{57.41932f, 11.5798f}, {59.3f, 18.1f}}, 2, 0},
        {"an unset receiver between two good", {{57.5f, 12.0f}, {0.0f, 0.0f}, {59.3f, 18.1f}}, 2, 1},
        {"out of range", {{91.0f, 12.0f}, {57.0f, 181.0f}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVigilPelkor ab;
        AsPelkor21(ab, 4325376);
        const auto flash = PelkorFlash(ab.flashsize, 40, c.personal);
        const auto eeprom = PelkorEeprom(uint16_t(c.personal.size()));
        // Stale entries must be replaced, so after the read the list size equals the good count,
        // not 5 plus it.
        ab.PersonalCamList.resize(5); // left from an earlier read
        // Here the images are handed in with a first argument of 1; the device tests below pass 0
        // and null pointers, and the data comes from the emulator.
        ASSERT_TRUE(ab.GetPersonalCams(1, flash.data(), eeprom.data()));
        EXPECT_EQ(ab.NumCam, 40);
        EXPECT_EQ(ab.NumPC, c.numPC);
        EXPECT_EQ(ab.NumBadPC, c.numBadPC);
        EXPECT_EQ(int(ab.PersonalCamList.size()), c.numPC);
        EXPECT_EQ(ab.PersonalCamListUsed, c.numPC > 0);
    }
}

TEST(GetPersonalCams, KeepsThePositionsInDeviceOrderAsRecords)
{
    TVigilPelkor ab;
    AsPelkor21(ab, 4325376);
    const auto flash = PelkorFlash(ab.flashsize, 3, {{57.41932f, 11.5798f}, {0.0f, 0.0f}, {59.3f, 18.1f}});
    const auto eeprom = PelkorEeprom(3);
    ASSERT_TRUE(ab.GetPersonalCams(1, flash.data(), eeprom.data()));
    ASSERT_EQ(ab.NumPC, 2);
    // Skipping the bad middle position moves the device's third position to index 1.
    EXPECT_FLOAT_EQ(Pic32ToFloat(ab.PersonalCamList[0].Latitude), 57.41932f);
    EXPECT_FLOAT_EQ(Pic32ToFloat(ab.PersonalCamList[1].Longitude), 18.1f);
    EXPECT_EQ(ab.PersonalCamList[0].Bearing, 3);
    EXPECT_EQ(ab.PersonalCamList[0].Flags & 0x09, 0x09) << "active and personal";
}

TEST(GetPersonalCams, ACountReachingPastTheFlashIsRefused)
{
    TVigilPelkor ab;
    AsPelkor21(ab, 4096);
    const auto flash = PelkorFlash(ab.flashsize, 3, {});
    // 60000 personal positions cannot fit behind three cameras in a 4096-byte flash, so the read
    // is refused.
    const auto eeprom = PelkorEeprom(60000);
    EXPECT_FALSE(ab.GetPersonalCams(1, flash.data(), eeprom.data()));
}

TEST(GetPersonalCams, VigilnavImagesTellPersonalPositionsByTheirMark)
{
    std::vector<MemPos> records;
    for (int i = 0; i < 120; ++i)
        records.push_back(Record(55.0f + 0.02f * float(i), 13.0f, i == 5 || i == 60 || i == 119));
    TVigilPelkor ab;
    ab.IsVigilnav = true;
    ab.IsModel = 3;
    ab.flashsize = 540672;
    ab.MaxCam = 54065;
    const auto flash = VigilnavFlash(ab.flashsize, 5, records);
    ASSERT_TRUE(ab.GetPersonalCams(1, flash.data(), nullptr));
    EXPECT_EQ(ab.NumCam, 120);
    EXPECT_EQ(ab.NumPC, 3);
    EXPECT_EQ(ab.NumBadPC, 0);
    // Entry 1 is the second marked record, record 60, at 55 + 0.02 × 60 = 56.2.
    EXPECT_FLOAT_EQ(Pic32ToFloat(ab.PersonalCamList[1].Latitude), 55.0f + 0.02f * 60.0f);

    ab.MaxCam = 119; // more records than the device can hold: not its data
    EXPECT_FALSE(ab.GetPersonalCams(1, flash.data(), nullptr));
}

// The same reads from an emulated device over the serial line.
class PersonalCamsOnDevice : public ::testing::Test {
protected:
    void Attach(EmulatedDevice& dev, const std::vector<uint8_t>& flash, const std::vector<uint8_t>& eeprom = {})
    {
        dev.emulator.WithState([&](DeviceState& s) {
            auto& memory = Flash(s);
            std::copy(flash.begin(), flash.end(), memory.bytes.begin());
            if (!eeprom.empty())
                std::copy_n(eeprom.begin(), Identity(s).eeprom.size(), Identity(s).eeprom.begin());
        });
        ASSERT_TRUE(dev.device->Connect(true, true, true, true));
        // Clearing after Connect drops the connection's own commands from the log.
        dev.emulator.WithState([](DeviceState& s) { s.received.clear(); });
    }
    static std::vector<std::vector<uint8_t>> Received(EmulatedDevice& dev)
    {
        return dev.emulator.WithState([](DeviceState& s) { return s.received; });
    }
    static std::vector<uint8_t> DeviceFlash(EmulatedDevice& dev, size_t count)
    {
        return dev.emulator.WithState([&](DeviceState& s) {
            return std::vector<uint8_t>(Flash(s).bytes.begin(), Flash(s).bytes.begin() + long(count));
        });
    }
};

TEST_F(PersonalCamsOnDevice, APelkorWithoutPersonalPositionsReadsOnlyItsMap)
{
    EmulatedDevice dev;
    DeviceProfile pelkor;
    pelkor.softwareConfig = 0x02;
    ApplyProfile(dev.emulator, pelkor);
    Attach(dev, PelkorFlash(4325376, 25, {}), PelkorEeprom(0));
    TVigilPelkor& ab = *dev.device;
    ASSERT_TRUE(ab.GetPersonalCams(0, nullptr, nullptr));
    EXPECT_EQ(ab.NumCam, 25);
    EXPECT_EQ(ab.NumPC, 0);
    EXPECT_TRUE(ab.PersonalCamList.empty());
    for (const auto& command : Received(dev)) {
        if (command[0] == 'e') {
            // Bytes 1 to 3 of an 'e' command form a little-endian address; with no personal
            // positions, every read starts at 0.
            EXPECT_EQ(command[1] | command[2] << 8 | command[3] << 16, 0) << "only the map at address 0 is read";
        }
    }
}

TEST_F(PersonalCamsOnDevice, APelkorReadsThePositionsBehindItsCameras)
{
    EmulatedDevice dev;
    DeviceProfile pelkor;
    pelkor.softwareConfig = 0x02;
    ApplyProfile(dev.emulator, pelkor);
    Attach(dev, PelkorFlash(4325376, 25, {{57.5f, 12.0f}, {0.0f, 0.0f}}), PelkorEeprom(2));
    TVigilPelkor& ab = *dev.device;
    ASSERT_TRUE(ab.GetPersonalCams(0, nullptr, nullptr));
    EXPECT_EQ(ab.NumPC, 1);
    EXPECT_EQ(ab.NumBadPC, 1);
    bool readPersonalArea = false;
    for (const auto& command : Received(dev)) {
        // 250 and 20 fit ten bytes per record: 25 cameras come before the personal area, then two
        // personal positions are read. The last read at that address decides the result.
        if (command[0] == 'e' && (command[1] | command[2] << 8 | command[3] << 16) == int(CameraAreaStart + 250))
            readPersonalArea = (command[4] | command[5] << 8 | command[6] << 16) == 20;
    }
    EXPECT_TRUE(readPersonalArea);
}

// Reading finds a header of the wrong memory type and says so without writing; only the reset,
// which the update runs once the owner has agreed, writes it afresh.
TEST_F(PersonalCamsOnDevice, AModel3HeaderWithTheWrongMemoryTypeIsReadWithoutWritingAndResetOnlyWhenAsked)
{
    EmulatedDevice dev{{.family = Family::Vigilnav}};
    ApplyProfile(dev.emulator, {});
    CFG before{};
    const auto flash = VigilnavFlash(540672, 2, {Record(57.0f, 12.0f, true)});
    std::memcpy(&before, flash.data(), sizeof before);
    // A nonzero CheckNumber lets the test see that the reset keeps it.
    before.CheckNumber = 0x01020304;
    std::vector<uint8_t> withCheck = flash;
    std::memcpy(withCheck.data(), &before, sizeof before);
    Attach(dev, withCheck);
    TVigilPelkor& ab = *dev.device;
    ASSERT_EQ(ab.IsModel, 3);
    EXPECT_FALSE(ab.GetPersonalCams(0, nullptr, nullptr));
    EXPECT_TRUE(ab.VigilnavMemoryTypeUnknown);
    EXPECT_TRUE(ab.PersonalCamList.empty());
    for (const auto& command : Received(dev))
        EXPECT_NE(command[0], 'G') << "reading writes nothing";
    // Comparing the first 64 bytes shows that the header was left as it was.
    EXPECT_EQ(DeviceFlash(dev, 64), std::vector<uint8_t>(withCheck.begin(), withCheck.begin() + 64));

    ASSERT_TRUE(ab.ResetVigilnavHeader());
    CFG after{};
    const auto written = DeviceFlash(dev, sizeof after);
    std::memcpy(&after, written.data(), sizeof after);
    EXPECT_EQ(after.MaxPos, 0);
    EXPECT_EQ(after.ConfigBits.Data, 0);
    EXPECT_EQ(after.DisplayMode, 1);
    EXPECT_EQ(after.Brightness, 0);
    EXPECT_EQ(after.MemoryType, 5);
    EXPECT_EQ(after.CheckNumber, 0x01020304u) << "not part of the reset";
    EXPECT_EQ(after.Hi_Trigger, 0);
    EXPECT_EQ(after.Lo_Trigger, 0);
    EXPECT_EQ(after.FlashLayoutVersion, 0);
    EXPECT_EQ(after.TimeBeforeWarning, 17);
    EXPECT_EQ(after.AllowedOverspeed, 0);
    EXPECT_EQ(after.LoadedWithVer, 22);
    EXPECT_EQ(ab.Vigilnav_Config.MemoryType, 5);
    ASSERT_TRUE(ab.GetPersonalCams(0, nullptr, nullptr)) << "the renewed header is the device's own";
    EXPECT_FALSE(ab.VigilnavMemoryTypeUnknown);
    // The reset header has MaxPos 0, so no cameras are found.
    EXPECT_EQ(ab.NumCam, 0);
}

TEST_F(PersonalCamsOnDevice, AModel1FindsItsMemoryTypeByWritingOnlyWhenTheHeaderIsReset)
{
    struct Case {
        uint32_t pages;       // 1024: a 32 KiB part that wraps
        uint8_t memoryType;   // what the probe finds
    };
    for (const Case c : {Case{1024, 1}, Case{2048, 2}}) {
        SCOPED_TRACE(c.pages);
        EmulatedDevice dev{{.family = Family::Vigilnav, .adapter = AdapterKind::Ftdi}};
        DeviceProfile model1;
        model1.verHi = 0;
        model1.verLo = 9;
        model1.ftdiFlashPages = c.pages;
        ApplyProfile(dev.emulator, model1);
        // Thirty-two bytes per page, the page size the reset's probe later sets.
        std::vector<uint8_t> flash = VigilnavFlash(32 * c.pages, 0, {Record(57.0f, 12.0f, true)});
        Attach(dev, flash);
        TVigilPelkor& ab = *dev.device;
        ASSERT_EQ(ab.IsModel, 1);
        EXPECT_FALSE(ab.GetPersonalCams(0, nullptr, nullptr));
        EXPECT_TRUE(ab.VigilnavMemoryTypeUnknown);
        EXPECT_EQ(ab.pagesize, 0) << "the geometry stays unknown";
        for (const auto& command : Received(dev))
            EXPECT_NE(command[0], 'G') << "reading writes nothing";

        // Only the reset probes the part; it sets the page size and writes the memory type it
        // found: 1 for the 1024-page part, 2 for the 2048-page one.
        ASSERT_TRUE(ab.ResetVigilnavHeader());
        EXPECT_EQ(ab.pagesize, 32);
        CFG after{};
        const auto written = DeviceFlash(dev, sizeof after);
        std::memcpy(&after, written.data(), sizeof after);
        EXPECT_EQ(after.MemoryType, c.memoryType);
        EXPECT_EQ(after.MaxPos, 0);
        // Model 1 gets Hi_Trigger 53 and Brightness 255, where the model 3 reset above writes 0
        // for both.
        EXPECT_EQ(after.Hi_Trigger, 53);
        EXPECT_EQ(after.Brightness, 255);
        EXPECT_EQ(after.TimeBeforeWarning, 17);
    }
}

TEST_F(PersonalCamsOnDevice, AModel3WithItsOwnHeaderReadsItsPositions)
{
    EmulatedDevice dev{{.family = Family::Vigilnav}};
    ApplyProfile(dev.emulator, {});
    std::vector<MemPos> records;
    for (int i = 0; i < 120; ++i)
        records.push_back(Record(55.0f + 0.02f * float(i), 13.0f, i % 40 == 7));
    Attach(dev, VigilnavFlash(540672, 5, records));
    TVigilPelkor& ab = *dev.device;
    ASSERT_TRUE(ab.GetPersonalCams(0, nullptr, nullptr));
    EXPECT_EQ(ab.NumCam, 120);
    EXPECT_EQ(ab.NumPC, 3);
    for (const auto& command : Received(dev))
        EXPECT_NE(command[0], 'G') << "a good header is not written";
}

TEST_F(PersonalCamsOnDevice, TheDemoDeviceHoldsThreePersonalPositionsAndADriveLog)
{
    EmulatedDevice dev;
    ApplyProfile(dev.emulator, DemoProfile());
    // The demo content is in place before Connect, and IsCam, IsLogger and flashsize are checked
    // as read from it.
    FillDemoDevice(dev.emulator);
    ASSERT_TRUE(dev.device->Connect(true, true, true, true));
    TVigilPelkor& ab = *dev.device;
    EXPECT_TRUE(ab.IsCam && ab.IsLogger);
    EXPECT_EQ(ab.flashsize, 16u * 1024u * 1024u);
    ASSERT_TRUE(ab.GetPersonalCams(0, nullptr, nullptr));
    EXPECT_EQ(ab.NumCam, 4000);
    EXPECT_EQ(ab.NumPC, 3);
    EXPECT_EQ(ab.NumBadPC, 0);
    // The expected logger count comes from generating the same trip logbook again at the current
    // time.
    EXPECT_EQ(ab.PelkorEE.LoggerCount, GenerateLogbook(DriveLogKind::Trips, QDateTime::currentDateTimeUtc()).Records.size());
    // CheckFlash runs over a copy of the whole emulated flash.
    EXPECT_TRUE(ab.CheckFlash(dev.emulator.WithState([](DeviceState& s) { return Flash(s).bytes; }), true))
        << "a database the device can use: " << qPrintable(ab.ErrorString);
}
