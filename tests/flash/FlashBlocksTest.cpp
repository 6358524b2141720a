/*
 * Checks how a transfer is cut into FlashBlock entries and how the Pelkor block checksum is
 * computed. Each entry holds an address, an offset into the caller's buffer and a length.
 * ProgramBlocks cuts writes at page boundaries, and ReadBlocks cuts reads into page-sized blocks
 * counted from the start address. PelkorBlockChecksum XORs a block's bytes into 0xAA.
 */
#include "flash/FlashBlocks.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

// Lets gtest print a block as {address,offset,length} when an expectation fails.
void PrintTo(const FlashBlock& b, std::ostream* os)
{
    *os << "{" << b.address << "," << b.offset << "," << b.length << "}";
}

namespace {

using Blocks = std::vector<FlashBlock>;

struct PlanCase {
    std::string name;
    uint32_t address;
    uint32_t count;
    uint32_t pagesize;
    bool fullPagesOnly;
    Blocks expected;
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramPlan : public testing::TestWithParam<PlanCase> {};

TEST_P(ProgramPlan, CutsTheRequestIntoPageBlocks)
{
    const PlanCase& c = GetParam();
    EXPECT_EQ(ProgramBlocks(c.address, c.count, c.pagesize, c.fullPagesOnly), c.expected);
}

// A write shorter than a page stays one block even across a boundary, as 520 + 100 passes 528. A
// longer write first runs to the next boundary and then takes whole pages, so 528 bytes from 10
// give 518 up to 528 and then 10. With fullPagesOnly the last block is rounded up to a whole page,
// turning 70 bytes at 0 into three blocks of 32. A short first block stays short.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPlan,
    testing::Values(
        PlanCase{"Nothing", 7, 0, 528, false, {}},
        PlanCase{"ShortUnalignedIsOneBlock", 1000, 3, 528, false, {{1000, 0, 3}}},
        PlanCase{"ShortAcrossABoundaryIsStillOneBlock", 520, 100, 528, false, {{520, 0, 100}}},
        PlanCase{"TwoPagesFrom16BeforeABoundary", 1056 - 16, 1056, 528, false,
                 {{1040, 0, 16}, {1056, 16, 528}, {1584, 544, 512}}},
        PlanCase{"AlignedWholePages", 528, 1056, 528, false, {{528, 0, 528}, {1056, 528, 528}}},
        PlanCase{"ExactlyOnePageUnaligned", 10, 528, 528, false, {{10, 0, 518}, {528, 518, 10}}},
        PlanCase{"FtdiLastBlockIsAWholePage", 0, 70, 32, true, {{0, 0, 32}, {32, 32, 32}, {64, 64, 32}}},
        PlanCase{"FtdiShortFirstBlockStaysShort", 5, 3, 32, true, {{5, 0, 3}}},
        PlanCase{"VigilnavShortLastBlock", 0, 300, 264, false, {{0, 0, 264}, {264, 264, 36}}}),
    [](const testing::TestParamInfo<PlanCase>& p) { return p.param.name; });

TEST(ReadPlan, BlocksArePagesFromTheStartAddressNotAligned)
{
    // 529 bytes from 10 give 528 then 1, with no cut at the page boundary 528.
    EXPECT_EQ(ReadBlocks(10, 529, 528), (Blocks{{10, 0, 528}, {538, 528, 1}}));
    EXPECT_TRUE(ReadBlocks(10, 0, 528).empty());
}

TEST(BlockChecksum, StartsAt0xAAAndXorsEveryByte)
{
    const uint8_t data[] = {0x01, 0x10, 0xFF};
    EXPECT_EQ(PelkorBlockChecksum(data, 0), 0xAA);
    EXPECT_EQ(PelkorBlockChecksum(data, 3), 0xAA ^ 0x01 ^ 0x10 ^ 0xFF);

    // Every length around the eight-byte steps it takes, from every alignment.
    std::vector<uint8_t> page(4096 + 16);
    // The i >> 8 term shifts each 256-byte stretch, so the bytes do not simply repeat the i * 37
    // cycle; the buffer covers the longest reach, 7 + 4097.
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
    for (uint32_t start = 0; start < 8; ++start) {
        for (uint32_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 264u, 528u, 1056u, 4095u, 4096u, 4097u}) {
            // The reference folds the same bytes one at a time with XOR, starting from 0xAA.
            const uint8_t expected = std::accumulate(page.begin() + start, page.begin() + start + length, uint8_t{0xAA},
                                                     [](uint8_t sum, uint8_t b) { return static_cast<uint8_t>(sum ^ b); });
            EXPECT_EQ(PelkorBlockChecksum(page.data() + start, length), expected) << start << " " << length;
        }
    }
}

} // namespace
