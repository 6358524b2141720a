/*
 * Holds the planning and checksum helpers behind flash transfers, and does no device I/O. It
 * computes the Pelkor block checksum, cuts reads and writes into FlashBlock entries of flash
 * address, buffer offset and length, reorders the blocks, and lists the ranges a loaded flash map
 * marks as used.
 */
#include "flash/FlashBlocks.h"

#include <algorithm>
#include <cstring>

uint8_t PelkorBlockChecksum(const uint8_t* data, uint32_t length)
{
    // XOR is the same taken eight bytes at a time and folded at the end; every block of every
    // transfer is summed, so this runs over all the data the flash moves.
    uint64_t wide = 0;
    uint32_t i = 0;
    // The loop runs while a full eight-byte word remains. memcpy is used so that the data need not
    // be aligned.
    for (; i + sizeof wide <= length; i += sizeof wide) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        wide ^= word;
    }
    uint8_t sum = 0xAA;
    // XOR is order-free, so folding the eight bytes of wide gives the same result as XORing each
    // byte in turn, whatever the byte order.
    for (unsigned shift = 0; shift < 64; shift += 8)
        sum ^= static_cast<uint8_t>(wide >> shift);
    // The tail is summed byte by byte. For example, with length 13, eight bytes go through wide
    // and five go here.
    for (; i < length; ++i)
        sum ^= data[i];
    return sum;
}

std::vector<FlashBlock> ReadBlocks(uint32_t address, uint32_t count, uint32_t pagesize)
{
    std::vector<FlashBlock> blocks;
    for (uint32_t offset = 0; offset < count;) {
        // For example, a count of 600 with pagesize 256 gives blocks of 256, 256 and 88.
        const uint32_t length = std::min(count - offset, pagesize);
        blocks.push_back({address + offset, offset, length});
        offset += length;
    }
    return blocks;
}

std::vector<FlashBlock> ProgramBlocks(uint32_t address, uint32_t count, uint32_t pagesize, bool fullPagesOnly)
{
    std::vector<FlashBlock> blocks;
    if (count == 0)
        return blocks;
    // For example, address 0x1F0 with pagesize 256 and count 600 gives a first block of 16, then
    // 256, 256 and 72. A count of 100 at address 250 gives one block that crosses the boundary.
    uint32_t length = count < pagesize ? count : pagesize - address % pagesize;
    for (uint32_t offset = 0; offset < count;) {
        blocks.push_back({address + offset, offset, length});
        offset += length;
        // The inner min keeps the unsigned subtraction from wrapping. In fullPagesOnly mode, the
        // example above becomes 16, 256, 256 and 256.
        length = fullPagesOnly ? pagesize : std::min(count - std::min(offset, count), pagesize);
    }
    return blocks;
}

std::vector<FlashBlock> FirstBlockLast(std::vector<FlashBlock> blocks)
{
    // For example, A, B, C becomes B, C, A. Offsets travel with their blocks, so buffer positions
    // are unchanged.
    if (!blocks.empty())
        std::rotate(blocks.begin(), blocks.begin() + 1, blocks.end());
    return blocks;
}

uint32_t ProgramSpan(uint32_t address, uint32_t count, uint32_t pagesize, bool fullPagesOnly)
{
    const std::vector<FlashBlock> blocks = ProgramBlocks(address, count, pagesize, fullPagesOnly);
    // In the fullPagesOnly example above, the span is 784 rather than 600.
    return blocks.empty() ? 0 : blocks.back().offset + blocks.back().length;
}

std::vector<FlashBlock> UsedFlashRanges(const PelkorFlashMapState& state)
{
    std::vector<FlashBlock> ranges;
    if (state.PelkorFlashFirstFree > 0)
        ranges.push_back({0, 0, state.PelkorFlashFirstFree});
    const MapDataStruct& log = state.PelkorFlashRecord.Log;
    // Stop is inclusive. For example, Start 0x100 and Stop 0x1FF give 256 bytes.
    if (log.InUse)
        ranges.push_back({log.Start, log.Start, log.Stop - log.Start + 1});
    return ranges;
}
