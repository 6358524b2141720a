/*
 * Checks each conversion between the two device position forms (KameraPos with IEEE floats, MemPos
 * with Pic32 coordinates) and the exchange FileRecord, plus the helpers they rely on: Windows-1252
 * text fields, the four bearing bits and the speed codes. Every round trip is asserted in both
 * directions, so the bit moves in the flag mapping table must stay inverse to each other. A
 * FileRecord built from a device form always gets the active bit 0x01, and corrupt Pic32 values
 * raise Pic32Error in either direction.
 */
#include "common/Windows1252.h"
#include "database/Bearing.h"
#include "database/RecordConversions.h"
#include "records/SpeedCodes.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// The milliseconds matter: the record keeps only 589 % 256 = 77 of them, which the Modified check
// below relies on.
const QDateTime Now(QDate(2025, 3, 14), QTime(9, 26, 53, 589));

// Copies exactly width bytes, NULs included, so padding after the text is compared too, not just
// the text up to the first NUL.
std::string Raw(const char* field, std::size_t width)
{
    return std::string(field, width);
}
} // namespace

TEST(RecordConversions, KameraPosRoundTripCarriesBearingAndFlags)
{
    // Flags 0x73: the low nibble 3 is the bearing; bits 4, 5 and 6 map to file bits 4, 3 and 1,
    // and with the active bit that gives 0x1B.
    const KameraPos kp{57.70887f, 11.97456f, 70, 0x73};
    const FileRecord fr = KameraPosToFileRecord(kp, Now);

    EXPECT_EQ(fr.Bearing, 3);
    EXPECT_EQ(fr.Flags, 0x1B); // active, bits 1, 3 and 4
    EXPECT_EQ(fr.SpeedLimit, 70);
    // The float to Pic32 to float path must be exact, so plain equality is used rather than a
    // tolerance.
    EXPECT_EQ(Pic32ToFloat(fr.Latitude), kp.lat);
    EXPECT_EQ(Pic32ToFloat(fr.Longitude), kp.lon);
    // The country code comes from the coordinates, and the third byte must be a NUL.
    EXPECT_EQ(Raw(fr.CountryCode, 3), std::string("se\0", 3));
    EXPECT_EQ(RecordText(fr.ShortName), QStringLiteral("Fartkamera"));
    // 27 text bytes and one NUL: the ä is the single Windows-1252 byte 0xE4.
    EXPECT_EQ(Raw(fr.Description, 28), std::string("Egenh\xE4ndigt sparad position\0", 28));
    EXPECT_EQ(RecordText(fr.Description), QStringLiteral("Egenhändigt sparad position"));
    EXPECT_EQ(fr.PosClass, 1);
    EXPECT_EQ(fr.PosSubClass, 1);
    EXPECT_EQ(fr.PosSource, 2);
    EXPECT_EQ(fr.ReliablePos, 254);
    EXPECT_EQ(TimeStampToDateTime(fr.Modified), QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 589 % 256)));
    EXPECT_EQ(std::memcmp(&fr.ValidStart, &fr.Modified, sizeof(TimeStamp)), 0);
    // ValidStop lies ten years after Modified, on the same day.
    EXPECT_EQ(TimeStampToDateTime(fr.ValidStop).date(), QDate(2035, 3, 14));
    EXPECT_EQ(fr.Dummy1 | fr.Dummy2 | fr.ErrorFlags, 0);

    const KameraPos back = FileRecordToKameraPos(fr);
    EXPECT_EQ(back.flags, 0x73);
    EXPECT_EQ(back.Speed, 70);
    EXPECT_EQ(back.lat, kp.lat);
    EXPECT_EQ(back.lon, kp.lon);
}

TEST(RecordConversions, FlagMappingsPerForm)
{
    struct Case {
        uint8_t fileFlags;
        uint8_t kameraFlags;
        uint8_t memFlags;
    };
    // Each row pairs one file flag bit (always with the active bit) with its bit in each device
    // form; the last row sets all of them at once.
    const Case cases[] = {
        {0x02 | 0x01, 0x40, 0x10},
        {0x04 | 0x01, 0x00, 0x80},  // bit 2 is not carried to a KameraPos
        {0x08 | 0x01, 0x20, 0x20},
        {0x10 | 0x01, 0x10, 0x40},
        {0x1F, 0x70, 0xF0},
    };
    for (const Case& c : cases) {
        FileRecord fr{};
        fr.Flags = c.fileFlags;
        // 0xF8 leaves bearing 8 in the low nibble, which is why 0x08 is ORed into both expected
        // values.
        fr.Bearing = 0xF8; // only the low four bits travel
        EXPECT_EQ(FileRecordToKameraPos(fr).flags, c.kameraFlags | 0x08) << int(c.fileFlags);
        EXPECT_EQ(FileRecordToMemPos(fr).memflags, c.memFlags | 0x08) << int(c.fileFlags);
        // The reverse direction: memflags with a zero bearing must give back the file flags with
        // the active bit set.
        EXPECT_EQ(MemPosToFileRecord(MemPos{FloatToPic32(60.f), FloatToPic32(25.f), c.memFlags, 0}, Now).Flags,
                  c.fileFlags | 0x01);
    }
}

TEST(RecordConversions, MemPosCopiesCoordinateBytes)
{
    // Arbitrary Pic32 bytes that are copied verbatim, not through a float. Memflags 0xF9 is
    // bearing 9 plus bits 4 to 7, so the file flags become 0x1F.
    const MemPos mp{Pic32{0x84, 0x70, 0x12, 0x34}, Pic32{0x83, 0x48, 0x00, 0x01}, 0xF9, 0x32};
    const FileRecord fr = MemPosToFileRecord(mp, Now);
    EXPECT_EQ(std::memcmp(&fr.Latitude, &mp.lat, 4), 0);
    EXPECT_EQ(std::memcmp(&fr.Longitude, &mp.lon, 4), 0);
    EXPECT_EQ(fr.Bearing, 9);
    EXPECT_EQ(fr.Flags, 0x1F);

    // Only the low byte of SpeedLimit travels: 0x0132 becomes 0x32, so the result matches mp byte
    // for byte.
    FileRecord wide = fr;
    wide.SpeedLimit = 0x0132;
    const MemPos back = FileRecordToMemPos(wide);
    EXPECT_EQ(std::memcmp(&back, &mp, sizeof mp), 0);
}

TEST(RecordConversions, ShortNameFollowsTheCountry)
{
    struct Case {
        float lat, lon;
        const char* country;
        const char* name;
    };
    // A position matched by no listed country gets an empty code and the same default name as de.
    const Case cases[] = {
        {59.3293f, 18.0686f, "se", "Fartkamera"}, {59.9139f, 10.7522f, "no", "Fotoboks"},
        {60.1699f, 24.9384f, "fi", "Kamera"},     {52.52f, 13.405f, "de", "Speedcam"},
        {56.5f, 19.0f, "", "Speedcam"},
    };
    for (const Case& c : cases) {
        const FileRecord fr = KameraPosToFileRecord(KameraPos{c.lat, c.lon, 50, 1}, Now);
        EXPECT_EQ(RecordText(fr.CountryCode), QString::fromLatin1(c.country));
        EXPECT_EQ(RecordText(fr.ShortName), QString::fromLatin1(c.name));
    }
}

TEST(RecordConversions, CorruptCoordinatesRaiseThePic32Error)
{
    FileRecord fr{};
    // Exponent zero with a non-empty mantissa is rejected, and the exact message text is checked.
    fr.Latitude = Pic32{0, 0, 0, 1};
    try {
        FileRecordToKameraPos(fr);
        FAIL() << "no error";
    } catch (const Pic32Error& e) {
        EXPECT_STREQ(e.what(), "Ogiltigt Pic32-värde: Korrupt nolla (mantissan är inte tom).");
    }
    // An exponent of 255 is also rejected, here on the MemPos to FileRecord path.
    EXPECT_THROW(MemPosToFileRecord(MemPos{Pic32{255, 0, 0, 0}, Pic32{}, 0, 0}, Now), Pic32Error);
}

TEST(RecordText, StopsAtTheFieldWidthWithoutANul)
{
    // A field with no NUL is read to its full width. Longer text is cut to the width with no
    // terminator (Ö is 0xD6), and shorter text is padded with NULs.
    char field[4];
    std::memset(field, 'A', sizeof field);
    EXPECT_EQ(RecordText(field), QStringLiteral("AAAA"));
    SetRecordText(field, QStringLiteral("Överlång"));
    EXPECT_EQ(Raw(field, 4), "\xD6ver");
    SetRecordText(field, QStringLiteral("ab"));
    EXPECT_EQ(Raw(field, 4), std::string("ab\0\0", 4));
}

TEST(RecordText, EveryByteReadsAsWindows1252AndWritesBackTheSame)
{
    // The program's own table, so a build without the system's code-page converters agrees.
    for (int b = 1; b < 256; ++b) {
        const char field[2] = {char(b), 0};
        const QString text = RecordText(field);
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(text, FromWindows1252(QByteArray(1, char(b)))) << b;
        char back[2] = {};
        SetRecordText(back, text);
        EXPECT_EQ(uint8_t(back[0]), b);
    }
    const char euro[] = "\x80\x8A\xE5";
    EXPECT_EQ(RecordText(euro), QStringLiteral("€Šå"));
    char field[4];
    // A character outside the code page is written as '?', and the spare byte becomes a NUL.
    SetRecordText(field, QStringLiteral("a✓b"));
    EXPECT_EQ(Raw(field, 4), std::string("a?b\0", 4)) << "a character outside the code page";
}

TEST(Bearing, EveryValueOfTheFourBits)
{
    struct Case {
        uint8_t bits;
        const char* name;
        float degrees;
        int index;
    };
    // Only a single bit or two neighbouring bits name a direction, in 45-degree steps with index =
    // degrees / 45. Other values give -1 degrees and index 0, and the high nibble is ignored (0x13
    // reads as 3, 0xF4 as 4).
    const Case cases[] = {
        {1, "nord", 0, 0},      {3, "nordöst", 45, 1},   {2, "öst", 90, 2},        {6, "sydöst", 135, 3},
        {4, "syd", 180, 4},     {12, "sydväst", 225, 5}, {8, "väst", 270, 6},      {9, "nordväst", 315, 7},
        {0, "ogiltig", -1, 0},  {5, "ogiltig", -1, 0},   {10, "ogiltig", -1, 0},   {15, "ogiltig", -1, 0},
        {0x13, "nordöst", 45, 1}, {0xF4, "syd", 180, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BearingBitsToName(c.bits), QString::fromUtf8(c.name)) << int(c.bits);
        EXPECT_EQ(BearingToDegrees(c.bits), c.degrees) << int(c.bits);
        EXPECT_EQ(GetXmlBearing(c.bits), c.index) << int(c.bits);
    }
}

TEST(SpeedCodes, TableAndLowNibble)
{
    // Only the low nibble selects the table entry: 0x3C reads as code 12, giving 110, and 0xF0 as
    // code 0, giving 5.
    const std::pair<uint8_t, uint16_t> cases[] = {{0, 5}, {4, 30}, {11, 100}, {14, 130}, {15, 255}, {0x3C, 110}, {0xF0, 5}};
    for (auto [code, speed] : cases)
        EXPECT_EQ(DecodeSpeedbits(code), speed) << int(code);
}

TEST(SpeedCodes, DecodesTheSpeedQueryAnswer)
{
    // Byte 4, 0x96, packs both speed codes: low nibble 6 gives the main speed 50 and high nibble 9
    // the alternative 80. Byte 1 is a single weekday bit, where 4 is the third day.
    const uint8_t answer[12] = {50, 4, 13, 37, 0x96, 1, 2, 3, 0x1F, 5, 255, 0x60};
    const SpeedTypeStruct s = DecodeSpeedTypeAnswer(std::span<const uint8_t, 12>(answer));
    EXPECT_EQ(s.Hastighet, 50);
    EXPECT_EQ(s.Veckodag, QStringLiteral("Onsdag"));
    EXPECT_EQ(s.Timme, 13);
    EXPECT_EQ(s.Minut, 37);
    EXPECT_EQ(s.HuvudHastighet, 50);
    EXPECT_EQ(s.AlternativHastighet, 80);
    EXPECT_EQ(s.Datumkod1, 1);
    EXPECT_EQ(s.Tidkod1, 2);
    EXPECT_EQ(s.Tidkod2, 3);
    EXPECT_EQ(s.Dagar1, 0x1F);
    EXPECT_EQ(s.Datumkod2, 5);
    EXPECT_EQ(s.Tidkod21, 255);
    EXPECT_EQ(s.Dagar2, 0x60);

    // Only one set bit from 1 to 64 names a day; zero, two bits (3) or bit 7 (128) read as
    // unknown.
    const std::pair<uint8_t, const char*> days[] = {{1, "Måndag"}, {64, "Söndag"}, {0, "okänd"}, {3, "okänd"}, {128, "okänd"}};
    for (auto [bit, name] : days)
        EXPECT_EQ(WeekdayName(bit), QString::fromUtf8(name)) << int(bit);
}
