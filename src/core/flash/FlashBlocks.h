#pragma once

#include "records/Pelkor.MapData.h"

#include <cstdint>
#include <vector>

// How flash transfers are cut into blocks and checked; the device side is in FlashAccess.cpp.
// pagesize is never 0 here: the device layer refuses such a geometry before it plans a transfer.

struct FlashBlock {
    uint32_t address; // flash address of the block's first byte
    uint32_t offset;  // position of that byte in the caller's buffer
    uint32_t length;

    bool operator==(const FlashBlock&) const = default;
};

// The Pelkor block checksum: 0xAA with every byte of the block XORed in, in order.
uint8_t PelkorBlockChecksum(const uint8_t* data, uint32_t length);

// Reads are not aligned: every block is a page long, or what remains when that is less.
std::vector<FlashBlock> ReadBlocks(uint32_t address, uint32_t count, uint32_t pagesize);

// Writes: the first block is the whole request when that is shorter than a page (even across a
// page boundary), otherwise it runs up to the next page boundary; every later block is a page, or
// what remains when that is less. With fullPagesOnly (a Vigilnav behind an FTDI-type adapter,
// which cannot change its block size) every later block is a whole page, so the last one may
// reach past the request up to its page's end.
std::vector<FlashBlock> ProgramBlocks(uint32_t address, uint32_t count, uint32_t pagesize, bool fullPagesOnly);
// The same blocks with the first one moved to the end.
std::vector<FlashBlock> FirstBlockLast(std::vector<FlashBlock> blocks);
// How many bytes of the caller's buffer those blocks take: count, or up to the last page's end
// with fullPagesOnly.
uint32_t ProgramSpan(uint32_t address, uint32_t count, uint32_t pagesize, bool fullPagesOnly);

// The parts of the flash a loaded map says are in use: everything below PelkorFlashFirstFree
// (the map included) and the log area; offsets are the addresses, as in a whole-flash image.
std::vector<FlashBlock> UsedFlashRanges(const PelkorFlashMapState& state);
