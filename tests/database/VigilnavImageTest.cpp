/*
 * Builds device images with BuildVigilnavImage from 330-byte FileRecords and checks the result: a
 * CFG header with fixed settings and a MaxPos count, followed by MemPos entries starting at byte
 * 16. The flash size decides what is kept. Up to 32768 bytes only se, no and dk positions go in,
 * below that none do, and above it all active positions. Inactive records and those marked with
 * latitude 512 are skipped, and a corrupt Pic32 latitude throws.
 */
#include "database/VigilnavImage.h"

#include "VigilnavDemoRecords.h"
#include "records/PositionRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

std::vector<FileRecord> Records(const QByteArray& bytes)
{
    // Integer division drops any trailing partial record.
    std::vector<FileRecord> out(static_cast<size_t>(bytes.size()) / sizeof(FileRecord));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(FileRecord));
    return out;
}

struct Built {
    int32_t count;
    std::vector<uint8_t> image;
};

Built Build(const QByteArray& bytes, uint32_t flashsize)
{
    // The image buffer starts zeroed at VigilnavImageMemsize bytes; the builder's return value is
    // the number of positions written.
    Built b{0, std::vector<uint8_t>(VigilnavImageMemsize, 0)};
    b.count = BuildVigilnavImage(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()), flashsize,
                                 b.image.data(), uint32_t(b.image.size()));
    return b;
}

} // namespace

TEST(VigilnavImage, SmallUnitsTakeOnlyNordicPositions)
{
    VigilnavDemoSpec spec;
    spec.Positions = 960;
    spec.Inactive = 37;
    spec.NotPositions = 3;
    const QByteArray bytes = GenerateVigilnavRecords(spec);
    ASSERT_EQ(bytes.size(), 1000 * 330);

    int active = 0, nordic = 0;
    std::set<QString> countries;
    for (const FileRecord& r : Records(bytes)) {
        // Skips what the spec calls Inactive (bit 0 clear) and NotPositions (latitude 512). 960 +
        // 37 + 3 = 1000 records, so exactly 960 remain.
        if (!(r.Flags & 1) || Pic32ToFloat(r.Latitude) == 512.0f)
            continue;
        ++active;
        const QString c = RecordText(r.CountryCode);
        countries.insert(c);
        nordic += c == QLatin1String("se") || c == QLatin1String("no") || c == QLatin1String("dk");
    }
    ASSERT_EQ(active, 960);
    EXPECT_EQ(countries.size(), 13u);
    ASSERT_GT(nordic, 100);
    ASSERT_LT(nordic, active);

    const struct {
        uint32_t flashsize;
        int expected;
    } cases[] = {{32768, nordic}, {32769, active}, {540672, active}, {32767, 0}};
    for (const auto& c : cases) {
        const Built b = Build(bytes, c.flashsize);
        EXPECT_EQ(b.count, c.expected) << c.flashsize;
        CFG header;
        std::memcpy(&header, b.image.data(), sizeof header);
        EXPECT_EQ(+header.MaxPos, c.expected);
        EXPECT_EQ(header.DisplayMode, 1);
        EXPECT_EQ(header.MemoryType, 5);
        EXPECT_EQ(header.TimeBeforeWarning, 17);
        EXPECT_EQ(header.LoadedWithVer, 22);
        EXPECT_EQ(+header.CheckNumber, 0u);
    }
}

TEST(VigilnavImage, RecordBecomesMemPosWithoutThePersonalMark)
{
    FileRecord r{};
    r.Latitude = FloatToPic32(59.5f);
    r.Longitude = FloatToPic32(17.25f);
    // Bearing 0xF6 carries as 6, and SpeedLimit 0x0150 keeps only 0x50.
    r.Bearing = 0xF6; // only the low four bits are carried
    r.SpeedLimit = 0x0150;
    // Upper case "SE" still counts as Nordic at 32768.
    SetRecordText(r.CountryCode, QStringLiteral("SE"));
    r.Flags = 0x1F; // active, bits 1, 2, 3 (personal), 4
    const QByteArray bytes(reinterpret_cast<const char*>(&r), sizeof r);
    // The 100 extra bytes are shorter than a record, so only one record is read.
    const Built b = Build(bytes + QByteArray(100, '\0'), 32768);
    ASSERT_EQ(b.count, 1); // country code compared in lower case; trailing partial record ignored
    MemPos m;
    std::memcpy(&m, b.image.data() + 16, sizeof m);
    EXPECT_EQ(std::memcmp(&m.lat, &r.Latitude, 4), 0);
    EXPECT_EQ(std::memcmp(&m.lon, &r.Longitude, 4), 0);
    // File bits 1, 2 and 4 become memflags 0x10, 0x80 and 0x40 next to bearing 6, and file bit 3
    // (0x20 in memflags) is dropped.
    EXPECT_EQ(m.memflags, 0x06 | 0x10 | 0x80 | 0x40);
    EXPECT_EQ(m.memspeed, 0x50);
}

TEST(VigilnavImage, CorruptLatitudeIsReported)
{
    FileRecord r{};
    r.Flags = 1;
    // The record is active and the flash size is large enough that no country filter applies, so
    // the corrupt latitude reaches the conversion.
    r.Latitude = {0, 0, 0, 1};
    const QByteArray bytes(reinterpret_cast<const char*>(&r), sizeof r);
    EXPECT_THROW(Build(bytes, 540672), Pic32Error);
}
