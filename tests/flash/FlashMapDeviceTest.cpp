/*
 * Checks the Pelkor flash map against an emulated device: loading it from flash and listing it,
 * and the image-based calls that use the device's flash size. It also checks LoadUsedFlash, which
 * reads only the areas a valid map marks as used. A map with a camera area and a log area is
 * written at the start of the flash or into an image buffer.
 */
#include "FlashRig.h"
#include "QtPrinters.h"
#include "RecordingSink.h"

#include <gtest/gtest.h>

namespace {

// A map with a camera area ending at 5000 and a log area in the last 64 KiB of a 528 x 8192 flash.
constexpr uint32_t MapFlashSize = 528 * 8192;
// MapFlashSize is 4325376, so the log starts at 4259840.
constexpr uint32_t MapLogStart = MapFlashSize - 0x10000;

std::vector<uint8_t> cameraAndLogMap()
{
    // The map is serialised into a zeroed buffer of PelkorFlashMapSize bytes, which the tests
    // place at flash address 0.
    std::vector<uint8_t> map(PelkorFlashMapSize, 0);
    PelkorFlashMapState state;
    // The camera area runs from 162 to 5000, so the first free byte is 5001.
    state.PelkorFlashMap[0] = {PelkorArea::Cam, {true, 162, 5000, 400, 0}};
    state.PelkorFlashMap[1] = {PelkorArea::Log, {true, MapLogStart, MapFlashSize - 1, 12, 1}};
    WritePelkorFlashMap(state, map.data());
    return map;
}

TEST(DeviceFlashMap, LoadsFromTheDeviceAndListsIt)
{
    FlashRig rig({});
    RecordingSink sink;
    rig.d.SetReporting(&sink);
    rig.FillFlash(0, cameraAndLogMap());
    ASSERT_TRUE(rig.d.LoadPelkorFlashMap(0, nullptr, true)) << rig.d.ErrorString.toStdString();
    EXPECT_EQ(rig.d.PelkorFlashFirstFree, 5001u);
    EXPECT_EQ(rig.d.PelkorFlashRecord.Log.Start, MapLogStart);
    // Free space runs from 5001 up to the byte before the log start.
    EXPECT_EQ(sink.lines.value(0), QStringLiteral("Antal byte ledigt minne i flash: %1").arg(MapLogStart - 1 - 5001));
    // 162 is 0xA2, the camera area's start.
    EXPECT_EQ(sink.lines.value(2), QStringLiteral("Start adress: 0000A2"));
    // This map lists as 23 lines in all.
    EXPECT_EQ(sink.lines.size(), 1 + 5 + 5 + 12);

    // A 17 at byte 1 makes the map invalid, which gives error -8.
    rig.FillFlash(1, {17});
    EXPECT_FALSE(rig.d.LoadPelkorFlashMap(0, nullptr));
    EXPECT_EQ(rig.d.Error, -8);
    EXPECT_EQ(rig.d.ErrorString, QStringLiteral("Ogiltigt innehåll i flashminnet"));
}

TEST(DeviceFlashMap, ImageOperationsUseTheDeviceGeometryAndNeedAPelkor)
{
    FlashRig rig({});
    auto image = cameraAndLogMap();
    EXPECT_EQ(rig.d.FindPelkorFlashTopAddress(image.data()), 5001u);
    EXPECT_TRUE(rig.d.SavePelkorFlashMap(image.data()));

    // Shrinking flashsize to the log start puts the log's end outside the flash, so the top
    // address comes back as 0 with an error.
    rig.d.flashsize = MapLogStart; // the log area now lies outside the flash
    EXPECT_EQ(rig.d.FindPelkorFlashTopAddress(image.data()), 0u);
    EXPECT_EQ(rig.d.ErrorString, QStringLiteral("Datan ligger utanför flashminnets storlek"));

    // With IsPelkor off, the map calls fail but set no error message.
    rig.d.IsPelkor = false;
    rig.d.ErrorString.clear();
    EXPECT_FALSE(rig.d.LoadPelkorFlashMap(1, image.data()));
    EXPECT_FALSE(rig.d.RemovePelkorFlashRecord(image.data(), PelkorArea::Cam, uint32_t(image.size())));
    EXPECT_TRUE(rig.d.ErrorString.isEmpty());
}

TEST(UsedFlash, ReadsTheMappedAreasAndTheLogOnly)
{
    FlashRig rig({});
    const auto content = Pattern(MapFlashSize, 6);
    rig.FillFlash(0, content);
    // The map overwrites the start of the pattern; the rest of the flash keeps the pattern.
    rig.FillFlash(0, cameraAndLogMap());
    std::vector<uint8_t> image(MapFlashSize, 0);
    ASSERT_TRUE(rig.d.LoadUsedFlash(image.data())) << rig.d.ErrorString.toStdString();
    const auto flash = rig.FlashBytes(0, MapFlashSize);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 5001, flash.begin()));
    // The gap between the camera end and the log start is never read, so the zeroed image keeps
    // zeros there.
    EXPECT_TRUE(std::all_of(image.begin() + 5001, image.begin() + MapLogStart, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(image.begin() + MapLogStart, image.end(), flash.begin() + MapLogStart));
}

TEST(UsedFlash, WithoutAValidMapOrOnAVigilnavReadsEverything)
{
    using devicesim::Family;
    // A 528 x 64 Pelkor whose flash holds only the pattern has no valid map, and on a Vigilnav no
    // map is used, so both fill the whole image.
    for (const FlashRig::Setup& setup : {FlashRig::Setup{Family::Pelkor, AdapterKind::Maker, 528, 64, true},
                                         FlashRig::Setup{Family::Vigilnav, AdapterKind::Ftdi, 32, 1024, false}}) {
        FlashRig rig(setup);
        const uint32_t size = uint32_t(setup.pagesize) * setup.pages;
        const auto content = Pattern(size, 8);
        rig.FillFlash(0, content);
        std::vector<uint8_t> image(size, 0);
        ASSERT_TRUE(rig.d.LoadUsedFlash(image.data())) << rig.d.ErrorString.toStdString();
        EXPECT_EQ(image, content);
    }
}

} // namespace
