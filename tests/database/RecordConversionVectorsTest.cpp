// The conversions between the device forms of a position and its 330-byte exchange form, on
// bytes laid out by hand from the record tables. The emulator and the demo data build their
// records with these conversions, so the offsets and bit moves are pinned here without them.
//
// The position: 59.25 N, 18.0 E (south of Stockholm, so "se"), 70 km/h.
//   IEEE floats: 59.25 = 0x426D0000 (00 00 6D 42), 18.0 = 0x41900000 (00 00 90 41)
//   Pic32 (exponent, sign with mantissa bits 22..16, then bits 15..8 and 7..0):
//   59.25 = 84 6D 00 00, 18.0 = 83 10 00 00

#include "database/RecordConversions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Made on 2025-03-14 at 09:26:53.589 local time.
const QDateTime Made(QDate(2025, 3, 14), QTime(9, 26, 53, 589));

using RecordBytes = std::vector<uint8_t>;

template <class Record>
RecordBytes BytesOf(const Record& record)
{
    RecordBytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

template <class Record>
Record FromBytes(const RecordBytes& bytes)
{
    Record record;
    EXPECT_EQ(bytes.size(), sizeof record);
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

void Put(RecordBytes& bytes, size_t at, std::initializer_list<uint8_t> values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + std::ptrdiff_t(at));
}

void PutText(RecordBytes& bytes, size_t at, const std::string& text)
{
    std::copy(text.begin(), text.end(), bytes.begin() + std::ptrdiff_t(at));
}

// A new exchange record as the field table lays it out; every byte not named is zero.
RecordBytes NewFileRecord(uint8_t bearing, uint8_t speed, uint8_t flags)
{
    RecordBytes fr(330, 0x00);
    Put(fr, 0, {0x84, 0x6D, 0x00, 0x00});                          // Latitude
    Put(fr, 4, {0x83, 0x10, 0x00, 0x00});                          // Longitude
    Put(fr, 8, {0xE9, 0x07, 0x03, 0x0E, 0x09, 0x1A, 0x35, 0x4D});  // Modified: 2025 (07E9), 589 % 256 = 77
    Put(fr, 16, {0x01, 0x01, bearing, 0x00, speed, 0x00});         // class, subclass, bearing, -, speed
    PutText(fr, 22, "Fartkamera");                                 // ShortName
    PutText(fr, 42, "Egenh\xE4ndigt sparad position");             // Description, Windows-1252
    PutText(fr, 298, "se");                                        // CountryCode
    Put(fr, 301, {0x02, 0xFE});                                    // PosSource, ReliablePos
    Put(fr, 304, {0xE9, 0x07, 0x03, 0x0E, 0x09, 0x1A, 0x35, 0x4D}); // ValidStart: as Modified
    Put(fr, 312, {0xF3, 0x07, 0x03, 0x0E, 0x09, 0x1A, 0x35, 0x4D}); // ValidStop: 120 months on, 2035
    fr[320] = flags;
    return fr;
}

} // namespace

TEST(RecordConversionVectors, PelkorCameraRecordAndBack)
{
    // lat, lon, speed 70 (0x46), flags 0x73: bearing 3 (north-east) and position flags 4, 5, 6.
    const RecordBytes kp = {0x00, 0x00, 0x6D, 0x42, 0x00, 0x00, 0x90, 0x41, 0x46, 0x73};
    // Flag bit 6 becomes bit 1, bit 5 bit 3, bit 4 bit 4; bit 0 marks the record active: 0x1B.
    const RecordBytes fr = NewFileRecord(0x03, 0x46, 0x1B);

    EXPECT_EQ(BytesOf(KameraPosToFileRecord(FromBytes<KameraPos>(kp), Made)), fr);
    EXPECT_EQ(BytesOf(FileRecordToKameraPos(FromBytes<FileRecord>(fr))), kp);
}

TEST(RecordConversionVectors, VigilnavPositionRecordAndBack)
{
    // Pic32 lat, lon, flags 0xF9 (bearing 9, north-west, and position flags 4 to 7), speed 50.
    const RecordBytes mp = {0x84, 0x6D, 0x00, 0x00, 0x83, 0x10, 0x00, 0x00, 0xF9, 0x32};
    // Flag bits 4, 5, 6, 7 become bits 1, 3, 4, 2, with bit 0: 0x1F.
    const RecordBytes fr = NewFileRecord(0x09, 0x32, 0x1F);

    EXPECT_EQ(BytesOf(MemPosToFileRecord(FromBytes<MemPos>(mp), Made)), fr);
    EXPECT_EQ(BytesOf(FileRecordToMemPos(FromBytes<FileRecord>(fr))), mp);
}

TEST(RecordConversionVectors, EachFlagGoesToItsOwnBitInEachDeviceForm)
{
    struct Case {
        uint8_t fileFlags;
        uint8_t camera; // flags byte of the Pelkor record
        uint8_t vigilnav; // memflags byte of the Vigilnav record
    };
    const Case cases[] = {
        {0x03, 0x40, 0x10}, // bit 1
        {0x05, 0x00, 0x80}, // bit 2: not carried to a Pelkor
        {0x09, 0x20, 0x20}, // bit 3: the personal position
        {0x11, 0x10, 0x40}, // bit 4
    };
    for (const Case& c : cases) {
        RecordBytes fr = NewFileRecord(0x08, 0x1E, c.fileFlags); // bearing west, 30 km/h
        fr[21] = 0x01;                                     // only the low byte of the speed travels
        const FileRecord record = FromBytes<FileRecord>(fr);
        EXPECT_EQ(BytesOf(FileRecordToKameraPos(record)),
                  (RecordBytes{0x00, 0x00, 0x6D, 0x42, 0x00, 0x00, 0x90, 0x41, 0x1E, uint8_t(0x08 | c.camera)}))
            << int(c.fileFlags);
        EXPECT_EQ(BytesOf(FileRecordToMemPos(record)),
                  (RecordBytes{0x84, 0x6D, 0x00, 0x00, 0x83, 0x10, 0x00, 0x00, uint8_t(0x08 | c.vigilnav), 0x1E}))
            << int(c.fileFlags);
    }
}
