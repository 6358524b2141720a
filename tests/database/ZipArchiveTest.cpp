#include "database/ZipArchive.h"
#include "database/ZipLayout.h"

#include "ZipWriter.h"

#include <QFile>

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

namespace {

QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(PELKOR_SOURCE_DIR "/tests/database/fixtures/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text both fixture writers were given as DB_1_2.bin.
QByteArray FixtureMember()
{
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("rad %1: fartkamera %2\n").arg(i).arg(i * 7 % 101).toUtf8();
    return text;
}

void PutLe32(QByteArray& d, qsizetype at, uint64_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<char>(v >> (8 * i));
}

void PutLe64(QByteArray& d, qsizetype at, uint64_t v)
{
    PutLe32(d, at, v & 0xFFFFFFFFu);
    PutLe32(d, at + 4, v >> 32);
}

} // namespace

// Streaming writers put sizes and checksum after the data (a data descriptor); the local header
// then holds zeros. Such archives are as good as any other.
TEST(ZipArchive, ReadsArchivesWithDataDescriptorsFromRealWriters)
{
    for (const char* name : {"zip-stream.zip", "python-stream.zip"}) {
        const QByteArray archive = Fixture(name);
        ASSERT_FALSE(archive.isEmpty()) << name;
        ASSERT_EQ(archive[6] & 0x08, 0x08) << name << " should carry data descriptors";
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(archive)) << name << ": " << zip.ErrorString.toStdString();
        const int index = zip.IndexOf(QStringLiteral("DB_1_2.bin"));
        ASSERT_GE(index, 0) << name;
        std::vector<uint8_t> out;
        ASSERT_TRUE(zip.Extract(index, out)) << name << ": " << zip.ErrorString.toStdString();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size())), FixtureMember()) << name;

        // The same archive with a wrong checksum in its directory, or cut short, is still refused.
        QByteArray badCrc = archive;
        const qsizetype entry = badCrc.indexOf(QByteArray("PK\x01\x02", 4));
        ASSERT_GT(entry, 0);
        badCrc[entry + 16] = static_cast<char>(badCrc[entry + 16] ^ 0x01);
        for (const QByteArray& damaged : {badCrc, archive.left(archive.size() - 30), archive.left(200)}) {
            ZipArchive broken;
            EXPECT_FALSE(broken.Open(damaged) && broken.Extract(0, out)) << name;
            EXPECT_FALSE(broken.ErrorString.isEmpty()) << name;
        }
    }
}

// An empty archive whose comment carries a fake Zip64 end record, its locator and a second end
// record: refused before anything follows the fake directory offset.
TEST(ZipArchive, AFakeZip64RecordInTheCommentIsNotFollowed)
{
    QByteArray archive(120, '\0');
    PutLe32(archive, 0, 0x06054b50);
    archive[20] = 98; // the comment: the rest of the archive
    const qsizetype z64 = 22;
    PutLe32(archive, z64, 0x06064b50);
    PutLe64(archive, z64 + 4, 44);
    PutLe64(archive, z64 + 24, 1);
    PutLe64(archive, z64 + 32, 1);
    PutLe64(archive, z64 + 40, 46);
    PutLe64(archive, z64 + 48, ~uint64_t{0} - 9);
    const qsizetype locator = z64 + 56;
    PutLe32(archive, locator, 0x07064b50);
    PutLe64(archive, locator + 8, z64);
    PutLe32(archive, locator + 16, 1);
    const qsizetype fakeEnd = locator + 20;
    PutLe32(archive, fakeEnd, 0x06054b50);
    for (qsizetype at : {fakeEnd + 8, fakeEnd + 10})
        archive[at] = archive[at + 1] = '\xFF';
    PutLe32(archive, fakeEnd + 12, 0xFFFFFFFFu);
    PutLe32(archive, fakeEnd + 16, 0xFFFFFFFFu);
    ASSERT_EQ(fakeEnd + 22, archive.size());

    ZipArchive zip;
    EXPECT_FALSE(zip.Open(archive));
    EXPECT_EQ(zip.ErrorString, QStringLiteral("Arkivet har mer än en innehållsförteckning"));
    EXPECT_EQ(zip.Count(), 0);
}

namespace {

// archive (as BuildZip writes it, without a comment) with comment as its comment.
QByteArray WithComment(QByteArray archive, const QByteArray& comment)
{
    archive.chop(2);
    archive.append(static_cast<char>(comment.size() & 0xFF));
    archive.append(static_cast<char>(comment.size() >> 8));
    return archive + comment;
}

QByteArray EmptyMembers(int count)
{
    std::vector<ZipMemberSpec> members;
    for (int i = 0; i < count; ++i)
        members.push_back({QStringLiteral("m%1").arg(i), QByteArray()});
    return BuildZip(members);
}

} // namespace

// Crafted layouts that would make libzip read the directory once per false end record are
// refused before libzip sees them, with the reason; a plain archive with a comment is fine.
TEST(ZipArchive, CraftedLayoutsAreRefusedBeforeTheyAreRead)
{
    const QByteArray plain = EmptyMembers(20);
    const QByteArray endRecord = plain.right(22);
    QByteArray countsTooMany = plain;
    countsTooMany[plain.size() - 12] = countsTooMany[plain.size() - 14] = char(0xE8); // 1000 members
    countsTooMany[plain.size() - 11] = countsTooMany[plain.size() - 13] = char(0x03);
    const struct {
        const char* what;
        QByteArray data;
        QString refusal;
    } cases[] = {
        {"a comment", WithComment(plain, "Fartkameror 2026"), QString()},
        {"false end records in the comment", WithComment(plain, endRecord.repeated(2900)),
         QStringLiteral("Arkivet har mer än en innehållsförteckning")},
        {"bytes after the comment", WithComment(plain, "kort") + "skräp",
         QStringLiteral("Arkivets kommentar slutar inte där arkivet slutar")},
        {"more members than the directory holds", countsTooMany, QStringLiteral("Arkivets innehållsförteckning är skadad")},
        {"more members than any archive of the vendor's", EmptyMembers(MaxArchiveMembers + 1),
         QStringLiteral("Arkivet har fler filer än leverantörens arkiv någonsin har")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZipLayoutRefusal(c.data), c.refusal) << c.what;
        ZipArchive zip;
        EXPECT_EQ(zip.Open(c.data), c.refusal.isEmpty()) << c.what;
    }

    // A cancelled operation stops reading at once.
    const std::atomic<bool> cancelled{true};
    ZipArchive zip;
    zip.CancelFlag = &cancelled;
    EXPECT_FALSE(zip.Open(plain));
    EXPECT_EQ(zip.ErrorString, QStringLiteral("Läsningen av arkivet avbröts"));
}
