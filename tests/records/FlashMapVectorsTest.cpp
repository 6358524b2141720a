// The flash area map against bytes written out by hand from its field table: format byte, count,
// then per area its type and three 24-bit little-endian numbers (start, inclusive stop, records).
// The emulator and the demo images build their maps with the same code, so these vectors are the
// check that does not lean on it.

#include "records/Pelkor.MapData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t FlashSize = 4325376; // 528 pages of 8192 bytes: 0x420000

// Speed cameras 162..5000 (500 records), speed data 5001..6024 (128 entries of 8 bytes), and the
// drive log at the top, 0x3F1234..0x41FFFF (5957 records).
const std::vector<uint8_t> ThreeAreas = {
    0x01, 0x03,                                                 // format 1, three areas
    0x00, 0xA2, 0x00, 0x00, 0x88, 0x13, 0x00, 0xF4, 0x01, 0x00, // Cam
    0x05, 0x89, 0x13, 0x00, 0x88, 0x17, 0x00, 0x80, 0x00, 0x00, // Speed
    0x01, 0x34, 0x12, 0x3F, 0xFF, 0xFF, 0x41, 0x45, 0x17, 0x00, // Log
};

std::vector<uint8_t> MapBuffer(const std::vector<uint8_t>& map)
{
    std::vector<uint8_t> buffer(PelkorFlashMapSize, 0xEE);
    std::copy(map.begin(), map.end(), buffer.begin());
    return buffer;
}

void ExpectArea(const MapDataStruct& area, uint32_t start, uint32_t stop, uint32_t records, uint8_t index)
{
    EXPECT_TRUE(area.InUse);
    EXPECT_EQ(area.Start, start);
    EXPECT_EQ(area.Stop, stop);
    EXPECT_EQ(area.Records, records);
    EXPECT_EQ(area.Index, index);
}

} // namespace

TEST(FlashMapVectors, ReadsTheAreasFromTheirBytes)
{
    const std::vector<uint8_t> buffer = MapBuffer(ThreeAreas);
    PelkorFlashMapState state;
    QString error;
    ASSERT_TRUE(ParsePelkorFlashMap(buffer.data(), FlashSize, state, error)) << error.toStdString();

    EXPECT_EQ(state.PelkorFlashRecords, 3);
    ExpectArea(state.PelkorFlashRecord.Cam, 162, 5000, 500, 0);
    ExpectArea(state.PelkorFlashRecord.Speed, 5001, 6024, 128, 1);
    ExpectArea(state.PelkorFlashRecord.Log, 0x3F1234, 0x41FFFF, 5957, 2);
    EXPECT_FALSE(state.PelkorFlashRecord.ISA.InUse);
    EXPECT_EQ(state.PelkorFlashMap[2].AreaType, 1);
    EXPECT_EQ(state.PelkorFlashMap[3].AreaType, 255);
    // One past the speed data; the room ends below the log: 0x3F1234 - 1 - 6025.
    EXPECT_EQ(state.PelkorFlashFirstFree, 6025u);
    EXPECT_EQ(state.PelkorFlashFreeMemory, 4127402u);
}

TEST(FlashMapVectors, WritesTheAreasAsTheirBytes)
{
    PelkorFlashMapState state;
    state.PelkorFlashMap[0] = {0, {true, 162, 5000, 500, 0}};
    state.PelkorFlashMap[1] = {5, {true, 5001, 6024, 128, 1}};
    state.PelkorFlashMap[2] = {1, {true, 0x3F1234, 0x41FFFF, 5957, 2}};
    std::vector<uint8_t> buffer(PelkorFlashMapSize, 0xEE);
    WritePelkorFlashMap(state, buffer.data());
    EXPECT_EQ(buffer, MapBuffer(ThreeAreas)) << "the entries, and nothing after them";
}

TEST(FlashMapVectors, RemovingAnAreaMovesTheOnesAboveItAndNotTheLog)
{
    // An image up to the first free byte: the camera area's bytes read C0, the speed data's 5A.
    std::vector<uint8_t> image(6025, 0x00);
    std::copy(ThreeAreas.begin(), ThreeAreas.end(), image.begin());
    std::fill(image.begin() + 162, image.begin() + 5001, 0xC0);
    std::fill(image.begin() + 5001, image.end(), 0x5A);
    const std::vector<uint8_t> before = image;

    PelkorFlashMapState state;
    QString error;
    ASSERT_TRUE(RemovePelkorFlashArea(image.data(), uint32_t(image.size()), 0, FlashSize, state, error))
        << error.toStdString();

    // The speed data moves down by the camera area's 4839 bytes to 162..1185 (0x4A1).
    const std::vector<uint8_t> map = {
        0x01, 0x02,
        0x05, 0xA2, 0x00, 0x00, 0xA1, 0x04, 0x00, 0x80, 0x00, 0x00,
        0x01, 0x34, 0x12, 0x3F, 0xFF, 0xFF, 0x41, 0x45, 0x17, 0x00,
    };
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 22), map);
    EXPECT_TRUE(std::equal(image.begin() + 22, image.begin() + 162, before.begin() + 22)) << "past the entries";
    EXPECT_TRUE(std::all_of(image.begin() + 162, image.begin() + 1186, [](uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::equal(image.begin() + 1186, image.end(), before.begin() + 1186)) << "the old top is left";
    EXPECT_EQ(state.PelkorFlashFirstFree, 1186u);
}
