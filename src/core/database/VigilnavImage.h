#pragma once

#include "records/VigilnavRecords.h"

#include <cstdint>

// The Vigilnav flash image the program builds from the server's position records: a CFG header,
// then one MemPos per position.
constexpr uint32_t VigilnavImageMemsize = 540672;
constexpr uint32_t VigilnavHeaderSize = sizeof(CFG);
constexpr uint32_t VigilnavRecordSize = 10;
// Units with exactly this much flash take only Swedish, Norwegian and Danish positions.
constexpr uint32_t VigilnavNordicOnlyFlash = 32768;

// Converts the 330-byte FileRecords in records (length bytes; a partial record at the end is
// ignored) into image, which has room for capacity bytes, and writes the header. Inactive records
// and those whose latitude is 512 (not positions) are left out. Returns the number of positions,
// or -1 when they would not fit. Throws Pic32Error for a record whose latitude cannot be read.
int32_t BuildVigilnavImage(const uint8_t* records, uint32_t length, uint32_t flashsize, uint8_t* image, uint32_t capacity);
