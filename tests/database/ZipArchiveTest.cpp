#include "database/ZipArchive.h"

#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QByteArray Pattern(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7) ^ (i >> 8));
    return data;
}

} // namespace

TEST(ZipFileDate, DecodesDosStamp)
{
    EXPECT_EQ(ZipFileDateToDateTime(0x5A8F6C35), QDateTime(QDate(2025, 4, 15), QTime(13, 33, 42)));
    // Month 13 and day 0 name no date.
    EXPECT_THROW(ZipFileDateToDateTime((45u << 25) | (13u << 21) | (1u << 16)), std::invalid_argument);
    EXPECT_THROW(ZipFileDateToDateTime((45u << 25) | (4u << 21)), std::invalid_argument);
}

TEST(ZipArchive, ListsAndExtractsMembersWithTheirStamps)
{
    const QByteArray image = Pattern(100000);
    const QByteArray archive = BuildZip({{QStringLiteral("readme.txt"), QByteArray("hej"), 0x21000000, false},
                                         {QStringLiteral("DB_3_12.bin"), image, 0x5A8F6C35, true}});
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(archive)) << zip.ErrorString.toStdString();
    ASSERT_EQ(zip.Count(), 2);
    EXPECT_EQ(zip.IndexOf(QStringLiteral("DB_3_12.bin")), 1);
    EXPECT_EQ(zip.IndexOf(QStringLiteral("db_3_12.bin")), -1);
    EXPECT_EQ(zip.Member(1).DosDateTime, 0x5A8F6C35u);
    EXPECT_EQ(zip.Member(1).UncompressedSize, 100000u);
    std::vector<uint8_t> out;
    ASSERT_TRUE(zip.Extract(1, out));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size())), image);
    ASSERT_TRUE(zip.Extract(0, out));
    EXPECT_EQ(out.size(), 3u);
}

TEST(ZipArchive, DamagedArchivesEndWithAReason)
{
    const QByteArray good = BuildZip({{QStringLiteral("a.bin"), Pattern(50000)}});
    QByteArray flipped = good;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x55); // inside the deflate stream
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"not a zip", QByteArray("this is not a zip archive at all, just text")},
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"truncated end record", good.left(good.size() - 5)},
        {"damaged data", flipped},
    };
    for (const auto& c : cases) {
        ZipArchive zip;
        std::vector<uint8_t> out;
        const bool ok = zip.Open(c.data) && zip.Extract(0, out);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(zip.ErrorString.isEmpty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(ZipArchive, InflationIsCappedWhileItRuns)
{
    // 17 MiB of zeros compress to a few kilobytes; the headers then claim 1000 bytes.
    const uint32_t big = MaxUnpackedMemberSize + 1024 * 1024;
    QByteArray bomb = BuildZip({{QStringLiteral("DB.bin"), QByteArray(big, '\0')}});
    PatchZipStatedSize(bomb, 0, 1000);
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(bomb)) << zip.ErrorString.toStdString();
    EXPECT_EQ(zip.Member(0).UncompressedSize, 1000u);
    std::vector<uint8_t> out;
    EXPECT_FALSE(zip.Extract(0, out));
    EXPECT_TRUE(out.empty());

    // Honest headers over the ceiling: refused at the ceiling, into a caller buffer of that size.
    const QByteArray honest = BuildZip({{QStringLiteral("DB.bin"), QByteArray(MaxUnpackedMemberSize + 1, '\0')}});
    ASSERT_TRUE(zip.Open(honest));
    std::vector<uint8_t> dest(MaxUnpackedMemberSize);
    uint32_t length = 0;
    EXPECT_FALSE(zip.ExtractInto(0, dest.data(), MaxUnpackedMemberSize, length));
    EXPECT_TRUE(zip.ErrorString.contains(QStringLiteral("större än")));

    // Exactly at the ceiling is fine.
    const QByteArray full = BuildZip({{QStringLiteral("DB.bin"), QByteArray(MaxUnpackedMemberSize, '\x11')}});
    ASSERT_TRUE(zip.Open(full));
    EXPECT_TRUE(zip.ExtractInto(0, dest.data(), MaxUnpackedMemberSize, length));
    EXPECT_EQ(length, MaxUnpackedMemberSize);
}
