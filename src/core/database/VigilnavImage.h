#pragma once

#include "records/DatabaseList.h"
#include "records/VigilnavRecords.h"

#include <QByteArray>
#include <QString>

#include <atomic>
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

// The server's Vigilnav archive made into a database entry for a unit with flashsize bytes of
// flash: the first member's records built into the entry's image, the member's date and the
// description set, the entry marked downloaded. False with the reason in error when the archive
// is damaged, names no date, holds a position the unit cannot read or more than fits; also when
// cancel is set while it is unpacked.
bool VigilnavDatabaseFromArchive(const QByteArray& archive, uint32_t flashsize, DatabaseListStruct& entry, QString& error,
                                 const std::atomic<bool>* cancel = nullptr);
