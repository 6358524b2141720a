/*
 * Tests the flash map parser, writer, area removal and listing against images built by mapImage.
 * Such an image holds a format byte, an entry count and ten-byte entries, each a type followed by
 * three 24-bit little-endian numbers: start, inclusive stop and record count. ParsePelkorFlashMap
 * fills a PelkorFlashMapState, StorePelkorFlashMap writes one back, and RemovePelkorFlashArea
 * updates it while moving the image's bytes. A bad map makes the parser or the writer return false
 * with one of the exact messages listed below.
 */
#include "records/Pelkor.MapData.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// 528 * 8192 = 4325376 bytes is the flash size given to the code under test, so a stop of 4325375
// is its last byte.
constexpr uint32_t MapFlashSize = 528 * 8192;

struct Area {
    uint8_t type;
    uint32_t start;
    uint32_t stop;
    uint32_t records;
};

// Writes the low 24 bits low byte first; any bits above bit 23 are dropped.
void put24(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
    out[at + 2] = uint8_t(v >> 16);
}

// A map as the device stores it, at the start of an image of imageSize bytes.
std::vector<uint8_t> mapImage(const std::vector<Area>& areas, size_t imageSize = PelkorFlashMapSize,
                              int count = -1, uint8_t format = 1)
{
    // 0xEE fills every byte no entry covers, so comparing whole images shows whether bytes past
    // the entries were left alone.
    std::vector<uint8_t> image(imageSize, 0xEE);
    image[0] = format;
    // A negative count writes the real number of areas; any other count lets a test claim more or
    // fewer entries than are written.
    image[1] = uint8_t(count < 0 ? int(areas.size()) : count);
    for (size_t i = 0; i < areas.size(); ++i) {
        // Entry i starts at 2 + 10i, so sixteen entries end at byte 161 and the first byte after
        // the map is 162.
        const size_t at = 2 + 10 * i;
        image[at] = areas[i].type;
        put24(image, at + 1, areas[i].start);
        put24(image, at + 4, areas[i].stop);
        put24(image, at + 7, areas[i].records);
    }
    return image;
}

struct LoadCase {
    std::string name;
    std::vector<uint8_t> map;
    std::string error; // empty: the map loads
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class MapValidation : public testing::TestWithParam<LoadCase> {};

// The result and the message must agree: an empty expected message means both success and an empty
// error string.
TEST_P(MapValidation, ReportsTheFirstFault)
{
    const LoadCase& c = GetParam();
    PelkorFlashMapState state;
    QString error;
    EXPECT_EQ(ParsePelkorFlashMap(c.map.data(), MapFlashSize, state, error), c.error.empty());
    EXPECT_EQ(error.toStdString(), c.error);
}

// The exact messages the parser reports, one for each kind of fault; when an entry breaks more
// than one rule, the cases show which check runs first.
const std::string BadContent = "Ogiltigt innehåll i flashminnet";
const std::string Outside = "Datan ligger utanför flashminnets storlek";
const std::string BadCount = "Ogiltigt start/slut eller antal records i flashminnet";
const std::string Overlap = "Korrupt flashindex, dataområde överlappar varandra";
const std::string TooMuch = "Korrupt flashindex, mer minne än vad som är tillgängligt är adresserat";
const std::string OnTheMap = "Korrupt flashindex, dataområde överlappar flashindex";

// Builds sixteen adjacent ten-byte areas of types 2 to 17, from 200–209 up to 350–359; the Count17
// case claims a seventeenth entry that is never written.
std::vector<Area> seventeen()
{
    std::vector<Area> areas;
    for (uint32_t i = 0; i < 16; ++i)
        areas.push_back({uint8_t(i + 2), 200 + 10 * i, 209 + 10 * i, 0});
    return areas;
}

// Stops are inclusive: 299 then 300 touch, while 299 then 299 overlap. The log (type 1) may end on
// the flash's last byte, but a type-0 area must stop at least two bytes below the log's start or,
// without a log, below 4325376, so 998 passes under a log at 1000 and 999 fails. Entries are
// checked in stored order, and an entry's own range is checked before overlaps. Areas starting at
// 1 or 161 lie on the map, while one starting at 162 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapValidation,
    testing::Values(
        LoadCase{"CountZero", mapImage({}, PelkorFlashMapSize, 0), BadContent},
        LoadCase{"Count17", mapImage(seventeen(), PelkorFlashMapSize, 17), BadContent},
        LoadCase{"Count16", mapImage(seventeen()), ""},
        LoadCase{"FormatNotOne", mapImage({{0, 200, 299, 1}}, PelkorFlashMapSize, -1, 2), BadContent},
        LoadCase{"StopEqualsFlashSize", mapImage({{0, 200, MapFlashSize, 1}}), Outside},
        LoadCase{"StopLastByteOfFlash", mapImage({{1, 200, MapFlashSize - 1, 1}}), ""},
        LoadCase{"TooManyRecords", mapImage({{0, 200, 209, 10}}), BadCount},
        LoadCase{"ChecksInStoredOrder", mapImage({{0, 200, 209, 10}, {2, 300, MapFlashSize, 0}}), BadCount},
        LoadCase{"EntryChecksBeforeOverlap", mapImage({{0, 200, 299, 0}, {2, 250, MapFlashSize, 0}}), Outside},
        LoadCase{"StartsOnLastByte", mapImage({{0, 200, 299, 0}, {2, 299, 399, 0}}), Overlap},
        LoadCase{"Touching", mapImage({{0, 200, 299, 0}, {2, 300, 399, 0}}), ""},
        LoadCase{"Contained", mapImage({{0, 250, 260, 0}, {2, 200, 299, 0}}), Overlap},
        LoadCase{"OverlapsTheLog", mapImage({{0, 200, 1000, 0}, {1, 1000, 1999, 0}}), Overlap},
        LoadCase{"EndsAtLogStartMinus2", mapImage({{0, 200, 998, 0}, {1, 1000, 1999, 0}}), ""},
        LoadCase{"EndsAtLogStartMinus1", mapImage({{0, 200, 999, 0}, {1, 1000, 1999, 0}}), TooMuch},
        LoadCase{"EndsAtFlashEndMinus1", mapImage({{0, 200, MapFlashSize - 2, 0}}), ""},
        LoadCase{"EndsAtFlashEnd", mapImage({{0, 200, MapFlashSize - 1, 0}}), TooMuch},
        // Writing such an area (personal positions into the camera area, say) overwrites the map.
        LoadCase{"InsideTheMap", mapImage({{0, 1, 8, 0}}), OnTheMap},
        LoadCase{"StartsOnTheMapsLastByte", mapImage({{0, 161, 299, 0}}), OnTheMap},
        LoadCase{"StartsRightAfterTheMap", mapImage({{0, 162, 299, 0}}), ""}),
    [](const testing::TestParamInfo<LoadCase>& p) { return p.param.name; });

struct FreeCase {
    std::string name;
    std::vector<Area> areas;
    uint32_t firstFree;
    uint32_t freeMemory;
    friend void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }
};

class FreeMemory : public testing::TestWithParam<FreeCase> {};

// First free is one past the highest stop outside the log. Free memory is the top minus first free
// minus one, where the top is the log's start or else the flash size: 1000 − 500 − 1 = 499,
// 4325376 − 300 − 1 = 4325075, and 1000 − 999 − 1 = 0.
TEST_P(FreeMemory, CountsTheRoomBelowTheLogOrTheFlashEnd)
{
    const FreeCase& c = GetParam();
    PelkorFlashMapState state;
    QString error;
    const auto map = mapImage(c.areas);
    ASSERT_TRUE(ParsePelkorFlashMap(map.data(), 4325376, state, error)) << error.toStdString();
    EXPECT_EQ(state.PelkorFlashFirstFree, c.firstFree);
    EXPECT_EQ(state.PelkorFlashFreeMemory, c.freeMemory);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeMemory,
    testing::Values(FreeCase{"WithLog", {{1, 1000, 1999, 0}, {0, 200, 499, 3}}, 500, 499},
                    FreeCase{"WithoutLog", {{2, 162, 299, 0}}, 300, 4325075},
                    FreeCase{"EndsAtTopMinus2", {{0, 200, 998, 0}, {1, 1000, 1999, 0}}, 999, 0}),
    [](const testing::TestParamInfo<FreeCase>& p) { return p.param.name; });

// Slots in PelkorFlashMap follow list order, and Index is the position in that list.
// PelkorFlashRecord names each known type: here 9 is BilTull, 8 is Firmware and 1 is Log, while
// Cam (type 0) is absent. Type 20 has no named field but keeps its slot and counts toward first
// free, which is why FirstFree is 500 after the area 400–499.
TEST(MapLoad, SortsAreasIntoTheirSlotsAndKeepsUnknownTypesInTheChecks)
{
    PelkorFlashMapState state;
    QString error;
    const auto map = mapImage({{9, 200, 299, 5}, {8, 300, 399, 0}, {20, 400, 499, 0}, {1, 3000, 3999, 7}});
    ASSERT_TRUE(ParsePelkorFlashMap(map.data(), MapFlashSize, state, error));
    EXPECT_EQ(state.PelkorFlashRecords, 4);
    EXPECT_TRUE(state.PelkorFlashRecord.BilTull.InUse);
    EXPECT_EQ(state.PelkorFlashRecord.BilTull.Records, 5u);
    EXPECT_EQ(state.PelkorFlashRecord.Firmware.Start, 300u);
    EXPECT_EQ(state.PelkorFlashRecord.Firmware.Index, 1);
    EXPECT_EQ(state.PelkorFlashRecord.Log.Stop, 3999u);
    EXPECT_FALSE(state.PelkorFlashRecord.Cam.InUse);
    EXPECT_EQ(state.PelkorFlashFirstFree, 500u); // the type-20 area counts
    EXPECT_EQ(state.PelkorFlashMap[2].AreaType, 20);
    // Slots after the last entry carry PelkorFlashUnusedType and are not in use.
    EXPECT_EQ(state.PelkorFlashMap[4].AreaType, PelkorFlashUnusedType);
    EXPECT_FALSE(state.PelkorFlashMap[4].Data.InUse);
}

TEST(MapSave, WritesEntriesInUseInListOrderAndLeavesTheRestOfTheImage)
{
    PelkorFlashMapState state;
    // Slots 1 and 2 are empty and slot 3 has Index 3. The writer skips the unused slots and writes
    // the rest in slot order, so the camera area (type 0) becomes the second entry and gets Index
    // 1.
    state.PelkorFlashMap[0] = {2, {true, 300, 399, 1, 0}};
    state.PelkorFlashMap[3] = {0, {true, 200, 299, 2, 3}};
    // 400 bytes hold the map itself; every byte past the two written entries must stay 0xEE.
    std::vector<uint8_t> image(400, 0xEE);
    QString error;
    ASSERT_TRUE(StorePelkorFlashMap(image.data(), MapFlashSize, state, error));
    EXPECT_EQ(image, mapImage({{2, 300, 399, 1}, {0, 200, 299, 2}}, 400));
    EXPECT_EQ(state.PelkorFlashRecord.Cam.Index, 1);

    // Slot 1 now holds the camera area 200–299, so stretching it to 350 runs into 300–399.
    state.PelkorFlashMap[1].Data.Stop = 350; // the reload compacted the list; now overlapping
    EXPECT_FALSE(StorePelkorFlashMap(image.data(), MapFlashSize, state, error));
    EXPECT_EQ(error.toStdString(), Overlap);
}

TEST(Numbers24, AreLittleEndianAndAdvanceTheIndex)
{
    // 0x12345678 is written as 78 56 34 at bytes 1 to 3, the 0x12 is dropped and byte 4 stays
    // zero. Get24 reads the same three bytes back as 0x345678, and both calls move the index from
    // 1 to 4.
    uint8_t buffer[7] = {};
    int32_t index = 1;
    Set24(buffer, index, 0x12345678);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(buffer[1], 0x78);
    EXPECT_EQ(buffer[3], 0x34);
    EXPECT_EQ(buffer[4], 0x00);
    index = 1;
    EXPECT_EQ(Get24(buffer, index), 0x345678u);
    EXPECT_EQ(index, 4);
}

// An image whose every area byte holds a mark of its own, so moves can be followed.
std::vector<uint8_t> markedImage(const std::vector<Area>& areas, size_t size)
{
    auto image = mapImage(areas, size);
    // Each byte holds type * 16 + address % 7, so type 2 at address 300 holds 32 + 6 = 38; bytes
    // beyond size are skipped for an area reaching past the image.
    for (const Area& a : areas)
        for (uint32_t at = a.start; at <= a.stop && at < size; ++at)
            image[at] = uint8_t(a.type * 16 + at % 7);
    return image;
}

TEST(MapRemove, ShiftsLaterAreasDownAndKeepsTheLogInPlace)
{
    // Removing the 200-byte ISA area (type 2, 300–499) moves the type-5 area from 500–599 down to
    // 300–399 and leaves the log at 900–999 where it is. The list keeps its order, minus the
    // removed entry.
    const std::vector<Area> areas{{0, 200, 299, 10}, {1, 900, 999, 4}, {2, 300, 499, 1}, {5, 500, 599, 12}};
    const auto before = markedImage(areas, 1000);
    auto image = before;
    PelkorFlashMapState state;
    QString error;
    ASSERT_TRUE(RemovePelkorFlashArea(image.data(), 1000, 2, MapFlashSize, state, error)) << error.toStdString();

    EXPECT_EQ(state.PelkorFlashRecords, 3);
    EXPECT_EQ(image[1], 3);
    const std::vector<uint8_t> mapBytes(image.begin(), image.begin() + 2 + 30);
    const auto expectedMap = mapImage({{0, 200, 299, 10}, {1, 900, 999, 4}, {5, 300, 399, 12}});
    EXPECT_EQ(mapBytes, std::vector<uint8_t>(expectedMap.begin(), expectedMap.begin() + 32));
    EXPECT_TRUE(std::equal(image.begin() + 200, image.begin() + 300, before.begin() + 200));
    EXPECT_TRUE(std::equal(image.begin() + 300, image.begin() + 400, before.begin() + 500));
    // The vacated space above the moved areas is not cleared.
    EXPECT_TRUE(std::equal(image.begin() + 400, image.begin() + 600, before.begin() + 400)); // old top kept
    EXPECT_TRUE(std::equal(image.begin() + 900, image.end(), before.begin() + 900));
    EXPECT_FALSE(state.PelkorFlashRecord.ISA.InUse);
    // First free is one past the moved area's new stop, 399 + 1.
    EXPECT_EQ(state.PelkorFlashFirstFree, 400u);
}

// The map lists the higher area first: moved in list order, it would land on the lower one's
// bytes before those had moved.
TEST(MapRemove, AreasListedAboveOneAnotherMoveWithoutOverwritingEachOther)
{
    // Removing 200–299 frees 100 bytes: the type-2 area must move from 300–449 to 200–349 before
    // the type-5 area moves from 450–649 to 350–549.
    const std::vector<Area> areas{{0, 200, 299, 10}, {5, 450, 649, 12}, {2, 300, 449, 1}, {1, 900, 999, 4}};
    const auto before = markedImage(areas, 1000);
    auto image = before;
    PelkorFlashMapState state;
    QString error;
    ASSERT_TRUE(RemovePelkorFlashArea(image.data(), 1000, 0, MapFlashSize, state, error)) << error.toStdString();

    const auto expectedMap = mapImage({{5, 350, 549, 12}, {2, 200, 349, 1}, {1, 900, 999, 4}});
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 32),
              std::vector<uint8_t>(expectedMap.begin(), expectedMap.begin() + 32));
    EXPECT_TRUE(std::equal(image.begin() + 200, image.begin() + 350, before.begin() + 300));
    EXPECT_TRUE(std::equal(image.begin() + 350, image.begin() + 550, before.begin() + 450));
    EXPECT_TRUE(std::equal(image.begin() + 900, image.end(), before.begin() + 900));
}

TEST(MapRemove, AnAbsentTypeLeavesTheImageUnchanged)
{
    const auto before = markedImage({{0, 200, 299, 10}, {2, 300, 499, 1}}, 600);
    auto image = before;
    PelkorFlashMapState state;
    QString error;
    // An absent type makes the call return false but sets no error, unlike a map that fails its
    // checks.
    EXPECT_FALSE(RemovePelkorFlashArea(image.data(), 600, 5, MapFlashSize, state, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(image, before);
}

TEST(MapRemove, AnAreaReachingPastTheImageMovesOnlyWhatTheImageHolds)
{
    // The ISA area is recorded as 300–799 in a 500-byte image. Removing 100 bytes makes its entry
    // 200–699, but only bytes 300–499 exist to move, and they land at 200–399.
    const std::vector<Area> areas{{0, 200, 299, 0}, {2, 300, 799, 0}};
    const auto before = markedImage(areas, 500);
    auto image = before;
    PelkorFlashMapState state;
    QString error;
    ASSERT_TRUE(RemovePelkorFlashArea(image.data(), 500, 0, MapFlashSize, state, error));
    EXPECT_TRUE(std::equal(image.begin() + 200, image.begin() + 400, before.begin() + 300));
    EXPECT_EQ(state.PelkorFlashRecord.ISA.Start, 200u);
    EXPECT_EQ(state.PelkorFlashRecord.ISA.Stop, 699u);
}

TEST(MapListing, ListsFreeMemoryThenEverySlotInSlotOrder)
{
    PelkorFlashMapState state;
    QString error;
    // 0x162 is the first byte after the map; free memory is 4325376 − 1 − (0xABCDE + 1).
    const auto map = mapImage({{0, 0x162, 0xABCDE, 300}});
    ASSERT_TRUE(ParsePelkorFlashMap(map.data(), MapFlashSize, state, error));
    const QStringList lines = PelkorFlashMapListing(state);
    // The listing has one free-memory line, five lines for the one area in use with addresses as
    // six uppercase hex digits, and one line for each of the other 13 slots. These follow in slot
    // order, so the log's line comes right after the camera block and Allow comes last.
    ASSERT_EQ(lines.size(), 1 + 5 + 13);
    EXPECT_EQ(lines[0], QStringLiteral("Antal byte ledigt minne i flash: %1").arg(MapFlashSize - 1 - 0xABCDF));
    EXPECT_EQ(lines.mid(1, 5), (QStringList{QStringLiteral("Flashdata (Fartkameror) har följande data:"),
                                            QStringLiteral("Start adress: 000162"),
                                            QStringLiteral("Slut adress: 0ABCDE"),
                                            QStringLiteral("Antal poster: 300"),
                                            QStringLiteral("Index nummer: 0")}));
    EXPECT_EQ(lines[6], QStringLiteral("Flashdata (Körjournal), saknas"));
    EXPECT_EQ(lines[14], QStringLiteral("Flashdata (ISA Index), saknas"));
    EXPECT_EQ(lines.last(), QStringLiteral("Flashdata (Allow), saknas"));
}

} // namespace
