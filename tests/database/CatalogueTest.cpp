/*
 * Checks how ListPelkorDatabases picks and reads DB lines from a control file for one device. In
 * the hex field of a DB line, the first four digits are a minimum program version and the next ten
 * digits are five bytes that must match the device. After the file name comes a string of hex
 * pairs naming required areas, and then an optional number that selects a NAME_DB description.
 * DatabaseZipFilename makes the archive name from the file name.
 */
#include "database/ControlFiles.h"
#include "database/DatabaseCatalogue.h"
#include "device/VigilnavPelkor.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The five bytes a DB line must repeat after its four version digits, 12 34 05 03 0C in hex.
const DatabaseDeviceMatch Device{0x12, 0x34, 0x05, 3, 12};

// Builds a control file from the given lines, marks it as loaded, and lists what it offers Device.
std::vector<DatabaseListStruct> List(const QStringList& lines)
{
    TVigilPelkor controlFile;
    controlFile.pelkortxt = lines;
    controlFile.PelkorTxt_Loaded = true;
    return ListPelkorDatabases(controlFile, Device);
}

} // namespace

TEST(Catalogue, MinimumProgramVersionDecidesWhichLinesCount)
{
    const struct {
        const char* version;
        bool listed;
    } cases[] = {{"0603", false}, {"0602", true}, {"0509", true}, {"0700", false}, {"0000", true}};
    for (const auto& c : cases) {
        const QStringList lines{QStringLiteral("DB ") + QLatin1String(c.version) + QStringLiteral("123405030C DB.bin 0002 01")};
        EXPECT_EQ(List(lines).size(), c.listed ? 1u : 0u) << c.version;
    }
}

TEST(Catalogue, DeviceBytesMustAllMatch)
{
    // In each prefix exactly one of the five device bytes differs, so no line may match.
    const char* other[] = {"0602993405030C", "0602129905030C", "0602123499030C", "0602123405990C", "0602123405039A"};
    for (const char* prefix : other)
        EXPECT_TRUE(List({QStringLiteral("DB %1 DB.bin 00").arg(QLatin1String(prefix))}).empty()) << prefix;
}

TEST(Catalogue, EntriesInFileOrderWithAreasNamesAndDescriptions)
{
    const QStringList lines{
        QStringLiteral("NAME_DB 01 Norden"),
        QStringLiteral("NAME_DB 02   Hela Europa  "),
        QStringLiteral("DB 0602123405030C EU_3_12.bin 00010204050607090A0C0D 02"),
        QStringLiteral("DB 0603123405030C New.bin 00 01"),
        QStringLiteral("DB\t0500123405030c Nordic.db 000A"),
        QStringLiteral("DB 0602123405030C Plain 0B 07"),
    };
    // The 0603 line is left out for its version. The tab separator and the lowercase 0c are still
    // accepted.
    const auto list = List(lines);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Filename, QStringLiteral("EU_3_12.bin"));
    EXPECT_EQ(list[0].ZipFilename, QStringLiteral("EU_3_12.zip"));
    EXPECT_EQ(list[0].Description, QStringLiteral("Hela Europa"));
    for (int area = 0; area < 256; ++area) {
        // The pairs 00 01 02 04 05 06 07 09 0A 0C 0D name exactly these areas; no other area of
        // the 256 is marked.
        const bool wanted = area <= 2 || (area >= 4 && area <= 7) || area == 9 || area == 10 || area == 12 || area == 13;
        EXPECT_EQ(list[0].RequiredArea[area], wanted) << area;
    }
    EXPECT_EQ(list[1].Filename, QStringLiteral("Nordic.db"));
    // Nordic.db has no description number, so it gets the default text.
    EXPECT_EQ(list[1].Description, QStringLiteral("Databas för Pelkor med firmware 3.12"));
    EXPECT_TRUE(list[1].RequiredArea[0] && list[1].RequiredArea[10]);
    // A description number without a NAME_DB line falls back to the default text.
    EXPECT_EQ(list[2].Description, QStringLiteral("Databas för Pelkor med firmware 3.12"));
    EXPECT_EQ(list[2].ZipFilename, QStringLiteral("Plain.zip"));
    for (const auto& e : list) {
        EXPECT_FALSE(e.Downloaded);
        EXPECT_TRUE(e.buffer.empty());
    }
}

TEST(Catalogue, ZipNames)
{
    // The last extension is replaced with .zip, and a name with no extension gets .zip added.
    EXPECT_EQ(DatabaseZipFilename(QStringLiteral("Vigilnav.OUT")), QStringLiteral("Vigilnav.zip"));
    EXPECT_EQ(DatabaseZipFilename(QStringLiteral("a.b.bin")), QStringLiteral("a.b.zip"));
    EXPECT_EQ(DatabaseZipFilename(QStringLiteral("NoExt")), QStringLiteral("NoExt.zip"));
}

TEST(Catalogue, BadHexPairIsReported)
{
    // G is not a hex digit; in the second line the area field "0" has an odd number of digits and
    // so cannot be split into pairs.
    EXPECT_THROW(List({QStringLiteral("DB 06021234G5030C DB.bin 00")}), EConvertError);
    EXPECT_THROW(List({QStringLiteral("DB 0602123405030C DB.bin 0 01")}), EConvertError);
}
