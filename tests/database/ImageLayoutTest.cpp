/*
 * Tests the two rewrites of a Pelkor image layout. TrimPelkorImage drops areas the device does not
 * require and packs the rest downwards, and ReservePelkorCameraSlots widens the camera area and
 * shifts the areas above it. Each test compares the map's area list and each area's bytes before
 * and after, then reruns CheckPelkorImageAreas on the result.
 */
#include "database/FlashImageCheck.h"
#include "database/ImageLayout.h"

#include "ImageFixtures.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Indexed by area type; types not listed stay false.
std::array<bool, 256> Required(const std::vector<uint8_t>& types)
{
    std::array<bool, 256> r{};
    for (uint8_t t : types)
        r[t] = true;
    return r;
}

// Stop is inclusive, hence the + 1.
std::vector<uint8_t> AreaBytes(const std::vector<uint8_t>& image, const MapDataStruct& a)
{
    return {image.begin() + a.Start, image.begin() + a.Stop + 1};
}

struct Listed {
    uint8_t type;
    MapDataStruct data;
};

// Lists only the map entries in use, in map order.
std::vector<Listed> Areas(const PelkorFlashMapState& s)
{
    std::vector<Listed> out;
    for (int i = 0; i < s.PelkorFlashRecords; ++i)
        out.push_back({s.PelkorFlashMap[i].AreaType, s.PelkorFlashMap[i].Data});
    return out;
}

} // namespace

// Every area except Firmware and Sound stays, in its old order with its record count and contents.
// Each kept area starts where the previous one stopped, beginning at FirstAreaAddress. Log keeps
// its fixed start and does not advance next.
TEST(DemoImage, PassesEveryCheckAndTrimsToTheRequiredAreas)
{
    PelkorDemoSpec spec;
    spec.FlashSize = 4u << 20;
    spec.Cameras = 1500;
    spec.IsaPoints = 3000;
    spec.FirmwareBytes = 4096;
    spec.SoundBytes = 8192;
    spec.LogBytes = 64 * 1024;
    std::vector<uint8_t> image = GeneratePelkorImage(spec);
    const std::vector<uint8_t> original = image;
    const PelkorFlashMapState before = MapOf(image, spec.FlashSize);
    QString error;
    ASSERT_TRUE(CheckPelkorImageAreas(image.data(), uint32_t(image.size()), before, 0, error)) << error.toStdString();

    // Type 4 stays although the device does not ask for it.
    auto required = Required(DemoRequiredAreas());
    required[PelkorArea::Stolen] = false;
    PelkorFlashMapState after;
    ASSERT_TRUE(TrimPelkorImage(image.data(), uint32_t(image.size()), required, spec.FlashSize, after, error));

    std::vector<Listed> kept;
    for (const Listed& a : Areas(before))
        if (a.type != PelkorArea::Firmware && a.type != PelkorArea::Sound)
            kept.push_back(a);
    const std::vector<Listed> now = Areas(after);
    ASSERT_EQ(now.size(), kept.size());
    uint32_t next = PelkorImageBuilder::FirstAreaAddress;
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i].type, kept[i].type) << i;
        EXPECT_EQ(+now[i].data.Records, +kept[i].data.Records) << i;
        if (now[i].type == PelkorArea::Log) {
            EXPECT_EQ(+now[i].data.Start, +kept[i].data.Start);
            continue;
        }
        EXPECT_EQ(+now[i].data.Start, next) << "packed downwards, area " << i;
        EXPECT_EQ(AreaBytes(image, now[i].data), AreaBytes(original, kept[i].data)) << "contents, area " << i;
        next = now[i].data.Stop + 1;
    }
    EXPECT_EQ(after.PelkorFlashFirstFree, next);
    EXPECT_TRUE(CheckPelkorImageAreas(image.data(), uint32_t(image.size()), after, 0, error)) << error.toStdString();
}

TEST(Reserve, OpensRoomAfterTheCamerasAndMovesWhatLiesAbove)
{
    std::vector<uint8_t> image = SmallImage();
    // Bytes past the image read 0xEE, so they differ from the 0xFF written into new slots.
    image.resize(FlashSize, 0xEE);
    const std::vector<uint8_t> original = image;
    const PelkorFlashMapState before = MapOf(image);
    PelkorFlashMapState after;
    QString error;
    // 52 slots of 10 bytes open 520 bytes behind the last camera, while Cam keeps its start and
    // its 3 records.
    ASSERT_TRUE(ReservePelkorCameraSlots(image.data(), FlashSize, FlashSize, 52, FlashSize, after, error));

    const MapDataStruct& cam = after.PelkorFlashRecord.Cam;
    EXPECT_EQ(+cam.Start, +before.PelkorFlashRecord.Cam.Start);
    EXPECT_EQ(+cam.Stop, before.PelkorFlashRecord.Cam.Stop + 520);
    EXPECT_EQ(+cam.Records, 3u);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + before.PelkorFlashRecord.Cam.Stop + 1, image.begin() + cam.Stop + 1),
              std::vector<uint8_t>(520, 0xFF));
    const auto was = Areas(before), is = Areas(after);
    for (size_t i = 0; i < was.size(); ++i) {
        // Only areas that start above the old camera stop move, and the log never does.
        const bool moves = was[i].type != PelkorArea::Log && was[i].data.Start > before.PelkorFlashRecord.Cam.Stop;
        EXPECT_EQ(+is[i].data.Start, was[i].data.Start + (moves ? 520 : 0)) << i;
        if (was[i].type != PelkorArea::Log && was[i].type != PelkorArea::Cam) {
            EXPECT_EQ(AreaBytes(image, is[i].data), AreaBytes(original, was[i].data)) << i;
        }
    }
    EXPECT_TRUE(CheckPelkorImageAreas(image.data(), FlashSize, after, 52, error) == false); // slots still 0xFF
}

TEST(Reserve, RefusesBeforeMovingAnything)
{
    const std::vector<uint8_t> small = SmallImage();
    const uint32_t end = MapOf(small).PelkorFlashFirstFree;
    // toLog counts the 10-byte slots that fit between the areas' end and the log. A buffer ending
    // 100 bytes past the areas cannot take 11 slots, which need 110 bytes, while one ending 101
    // bytes past takes 10.
    const uint32_t toLog = (LogStart - end) / 10;
    const struct {
        const char* name;
        uint32_t bufferSize;
        int num;
        bool ok;
    } cases[] = {
        {"negative", FlashSize, -1, false},
        {"nothing", FlashSize, 0, true},
        {"up to the log", FlashSize, int(toLog) - 1, true},
        {"into the log", FlashSize, int(toLog) + 1, false},
        {"past the buffer", end + 100, 11, false},
        {"to the buffer's end", end + 101, 10, true},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image = small;
        image.resize(FlashSize, 0xEE);
        const std::vector<uint8_t> original = image;
        PelkorFlashMapState state;
        QString error;
        EXPECT_EQ(ReservePelkorCameraSlots(image.data(), c.bufferSize, uint32_t(small.size()), c.num, FlashSize, state, error), c.ok)
            << c.name;
        // Refusals are decided before anything moves, so the image must be unchanged byte for
        // byte.
        if (!c.ok || c.num == 0) {
            EXPECT_TRUE(image == original) << c.name;
        }
    }
}
