#pragma once

#include "records/PositionRecords.h"

#include <QString>

#include <array>
#include <cstdint>

// The editor's driving-direction list ("Nord", "Nordöst", ... "Nordväst") by index, as the
// bearing bits of a record.
constexpr std::array<uint8_t, 8> DirectionBearingBits{1, 3, 2, 6, 4, 12, 8, 9};

// The list index of a record's bearing (low four bits), or -1 when it is none of the eight.
int DirectionIndexOf(uint8_t bearing);

// The editor's four report boxes ("nedmonterad", "flyttad", "Hastighetsgränsen är fel",
// "Körriktnings informationen är fel") as bits of a record's ErrorFlags.
constexpr std::array<uint8_t, 4> ReportBoxBits{0x02, 0x01, 0x04, 0x08};

// Stores a typed description: blanks around it removed, in the record's 8-bit text, at most 255
// characters and a zero byte. The bytes after the zero keep what they held.
void StoreDescription(FileRecord& record, const QString& text);
