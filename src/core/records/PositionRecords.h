#pragma once

#include "records/Pic32.h"
#include "records/TimeStamp.h"

#include <QString>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The exchange form of a position: what the vendor's server delivers for Vigilnav units, how
// personal positions are kept and sent, and what the user interface shows. Texts are
// Windows-1252, NUL-terminated inside their width.
struct FileRecord {
    Pic32 Latitude;
    Pic32 Longitude;
    TimeStamp Modified;
    uint8_t PosClass;
    uint8_t PosSubClass;
    uint8_t Bearing; // bits 0..3: bearing bits
    uint8_t Dummy1;
    uint16_t SpeedLimit;
    char ShortName[20];
    char Description[256];
    char CountryCode[3];
    uint8_t PosSource;
    uint8_t ReliablePos;
    uint8_t Dummy2;
    TimeStamp ValidStart;
    TimeStamp ValidStop;
    uint8_t Flags; // bit 0 active, bit 3 personal, bits 1, 2, 4 further position flags
    uint8_t ErrorFlags;
    Pic32 LatChange;
    Pic32 LonChange;
};

// A position in the camera area of a Pelkor unit.
struct KameraPos {
    float lat;
    float lon;
    uint8_t Speed;
    uint8_t flags; // bits 0..3 bearing bits, bits 4..6 position flags
};

// A position in the flash of a Vigilnav unit.
struct MemPos {
    Pic32 lat;
    Pic32 lon;
    uint8_t memflags; // bits 0..3 bearing bits, bits 4..7 position flags
    uint8_t memspeed;
};
#pragma pack(pop)

static_assert(sizeof(FileRecord) == 330);
static_assert(offsetof(FileRecord, Latitude) == 0);
static_assert(offsetof(FileRecord, Longitude) == 4);
static_assert(offsetof(FileRecord, Modified) == 8);
static_assert(offsetof(FileRecord, PosClass) == 16);
static_assert(offsetof(FileRecord, PosSubClass) == 17);
static_assert(offsetof(FileRecord, Bearing) == 18);
static_assert(offsetof(FileRecord, Dummy1) == 19);
static_assert(offsetof(FileRecord, SpeedLimit) == 20);
static_assert(offsetof(FileRecord, ShortName) == 22);
static_assert(offsetof(FileRecord, Description) == 42);
static_assert(offsetof(FileRecord, CountryCode) == 298);
static_assert(offsetof(FileRecord, PosSource) == 301);
static_assert(offsetof(FileRecord, ReliablePos) == 302);
static_assert(offsetof(FileRecord, Dummy2) == 303);
static_assert(offsetof(FileRecord, ValidStart) == 304);
static_assert(offsetof(FileRecord, ValidStop) == 312);
static_assert(offsetof(FileRecord, Flags) == 320);
static_assert(offsetof(FileRecord, ErrorFlags) == 321);
// The bit of FileRecord::Flags that marks a position in use.
inline constexpr uint8_t FileRecordActive = 0x01;
static_assert(offsetof(FileRecord, LatChange) == 322);
static_assert(offsetof(FileRecord, LonChange) == 326);

static_assert(sizeof(KameraPos) == 10);
// A camera in a database image is one KameraPos.
inline constexpr uint32_t CameraRecordSize = sizeof(KameraPos);
static_assert(offsetof(KameraPos, lat) == 0);
static_assert(offsetof(KameraPos, lon) == 4);
static_assert(offsetof(KameraPos, Speed) == 8);
static_assert(offsetof(KameraPos, flags) == 9);

static_assert(sizeof(MemPos) == 10);
static_assert(offsetof(MemPos, lat) == 0);
static_assert(offsetof(MemPos, lon) == 4);
static_assert(offsetof(MemPos, memflags) == 8);
static_assert(offsetof(MemPos, memspeed) == 9);

// Text of a fixed-width Windows-1252 field, up to its first NUL or its full width.
QString RecordText(const char* field, std::size_t width);
// Writes text into a fixed-width field, cut to the width and padded with NULs.
void SetRecordText(char* field, std::size_t width, const QString& text);

template <std::size_t N>
QString RecordText(const char (&field)[N])
{
    return RecordText(field, N);
}
template <std::size_t N>
void SetRecordText(char (&field)[N], const QString& text)
{
    SetRecordText(field, N, text);
}
