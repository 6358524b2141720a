/*
 * Unit tests of the pure helpers behind the firmware list and install: parsing a list line, the
 * accepted Pelkor file lengths, the Pelkor and Vigilnav image checks, the Pelkor description text
 * and the backup length.
 */
#include "DemoFirmware.h"

#include "device/VigilnavPelkor.h"
#include "records/FirmwareList.h"

#include <gtest/gtest.h>

namespace {

// QByteArray hands out plain chars; the checks take unsigned bytes.
const uint8_t* Bytes(const QByteArray& file)
{
    return reinterpret_cast<const uint8_t*>(file.constData());
}

} // namespace

TEST(DecodeLine, TakesFiveFieldsAndSkipsWhatIsNoEntry)
{
    struct Case {
        const char* line;
        bool taken;
        uint8_t verHi, verLo, hwid;
        uint64_t serial;
        const char* filename;
    };
    // Whitespace around the line is trimmed and the first four commas split the numbers;
    // everything after the fourth comma, commas included, is the file name, even an empty one.
    // HWID 261 is 0x105 and keeps 5. A blank line, a ';' comment, a non-number, a negative or
    // empty field, or a missing fifth field is no entry.
    const Case cases[] = {
        {"3,2,5,0,Vigilnav_3_2.bin", true, 3, 2, 5, 0, "Vigilnav_3_2.bin"},
        {"  3,3,69,104729,fil,med,komman.bin \t", true, 3, 3, 69, 104729, "fil,med,komman.bin"},
        {"1,2,261,18446744073709551615,x", true, 1, 2, 5, 18446744073709551615ull, "x"}, // HWID keeps its low byte
        {"3,2,5,0,", true, 3, 2, 5, 0, ""},
        {"", false, 0, 0, 0, 0, ""},
        {"   ", false, 0, 0, 0, 0, ""},
        {";3,2,5,0,kommentar.bin", false, 0, 0, 0, 0, ""},
        {"3,x,5,0,a.bin", false, 0, 0, 0, 0, ""},
        {"3,2,5,-1,a.bin", false, 0, 0, 0, 0, ""},
        {"3,2,5,0", false, 0, 0, 0, 0, ""},   // missing comma before the file name
        {"3,2,5 0,a.bin", false, 0, 0, 0, 0, ""},
        {"3,,5,0,a.bin", false, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        uint8_t verHi = 0, verLo = 0, hwid = 0;
        uint64_t serial = 0;
        QString filename;
        const bool taken = TVigilPelkor::DecodeLine(QString::fromLatin1(c.line), verHi, verLo, hwid, serial, filename);
        ASSERT_EQ(taken, c.taken) << c.line;
        if (!taken)
            continue;
        EXPECT_EQ(verHi, c.verHi) << c.line;
        EXPECT_EQ(verLo, c.verLo) << c.line;
        EXPECT_EQ(hwid, c.hwid) << c.line;
        EXPECT_EQ(serial, c.serial) << c.line;
        EXPECT_EQ(filename, QString::fromLatin1(c.filename)) << c.line;
    }
}

TEST(PelkorFirmwareFile, LengthsAreExactForTheKnownBoardsAndAtLeastTheImageForTheOthers)
{
    struct Case {
        uint8_t hwVer;
        qsizetype length;
        bool acceptable;
    };
    // Board 0 takes exactly 65664 bytes and board 3 exactly 246912; boards 1 and 2 take 246784 to
    // 246912 inclusive.
    const Case cases[] = {
        {0, 65664, true},  {0, 65663, false}, {0, 65665, false}, {0, 246912, false},
        {3, 246912, true}, {3, 246911, false}, {3, 65664, false},
        // Other boards: from the image length (a shorter file, an empty one above all, would be
        // taken for an image of zeros) up to the buffer's size.
        {1, 0, false},     {1, 65664, false}, {1, 246783, false}, {1, 246784, true}, {2, 246912, true}, {2, 246913, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PelkorFileLengthAcceptable(c.hwVer, c.length), c.acceptable) << int(c.hwVer) << " " << c.length;
}

TEST(PelkorFirmwareFile, CheckByteAndSerialFieldDecideWhetherTheImageMatches)
{
    constexpr uint64_t serial = 0x0012345678ABCDEFull;
    const QByteArray general = DemoPelkorFirmwareFile(0, {2, 2, 0x06, 'c', 0, 0, QStringLiteral("Allmän 2.2")});
    const QByteArray personal = DemoPelkorFirmwareFile(0, {2, 3, 0x06, 'b', 1, serial, QStringLiteral("Personlig 2.3")});
    ASSERT_EQ(general.size(), 65664);

    // A general image passes only when the list did not name it personal; a personal one passes
    // only when named personal and its serial matches.
    EXPECT_TRUE(PelkorImageMatches(Bytes(general), PelkorSmallImage, serial, false));
    EXPECT_FALSE(PelkorImageMatches(Bytes(general), PelkorSmallImage, serial, true)) << "a general build named as personal";
    EXPECT_TRUE(PelkorImageMatches(Bytes(personal), PelkorSmallImage, serial, true));
    EXPECT_FALSE(PelkorImageMatches(Bytes(personal), PelkorSmallImage, serial + 1, true)) << "made for another device";
    EXPECT_FALSE(PelkorImageMatches(Bytes(personal), PelkorSmallImage, serial, false));

    QByteArray wrongCheck = general;
    wrongCheck[PelkorSmallImage - 1] = char(wrongCheck[PelkorSmallImage - 1] ^ 0x01);
    EXPECT_FALSE(PelkorImageMatches(Bytes(wrongCheck), PelkorSmallImage, serial, false));

    EXPECT_EQ(PelkorFirmwareDescription(Bytes(general), general.size()), QStringLiteral("Allmän 2.2"));
    const QByteArray unended(300, 'A');
    EXPECT_EQ(PelkorFirmwareDescription(Bytes(unended), unended.size()), QString(128, QLatin1Char('A')))
        << "without a zero byte the text runs to the end of the file";
}

TEST(VigilnavFirmwareFile, CheckWordHardwareCodeAndSerialMustMatch)
{
    const QByteArray general = DemoVigilnavFirmwareFile(0x05, {3, 2, 0x05, 'c', 0, 0, {}});
    const QByteArray personal = DemoVigilnavFirmwareFile(0x05, {3, 3, 0x45, 'c', 0, 104729, {}});
    // 24274 bytes, the length that the Vigilnav backup rounds up to 24288.
    ASSERT_EQ(general.size(), 24274);

    // The check is given the image, the device's hardware code, its serial and whether the list
    // named the file personal.
    EXPECT_TRUE(VigilnavFirmwareGood(Bytes(general), 0x05, 104729, false));
    EXPECT_FALSE(VigilnavFirmwareGood(Bytes(general), 0x45, 104729, false)) << "another hardware code";
    EXPECT_TRUE(VigilnavFirmwareGood(Bytes(personal), 0x05, 104729, true));
    EXPECT_FALSE(VigilnavFirmwareGood(Bytes(personal), 0x05, 104730, true)) << "another device's serial";

    QByteArray offByOne = general;
    // Byte 24272 sits two before the end of the 24274-byte file; adding one there breaks the check
    // word.
    offByOne[24272] = char(uint8_t(offByOne[24272]) + 1);
    EXPECT_FALSE(VigilnavFirmwareGood(Bytes(offByOne), 0x05, 104729, false));
}

TEST(FirmwareBackup, IsWholePagesAndAlwaysLongerThanTheImage)
{
    struct Case {
        uint32_t image;
        uint16_t pagesize;
        uint32_t backup;
    };
    // The backup is image / pagesize + 1 whole pages, with integer division: 65536 / 528 = 124, so
    // 125 pages or 66000 bytes; 24274 / 32 = 758, so 759 pages or 24288 bytes.
    const Case cases[] = {
        {65536, 528, 66000}, {65536, 1056, 66528}, {246784, 4096, 249856}, {24274, 264, 24288}, {24274, 32, 24288},
        {65536, 4096, 69632}, // an image ending on a page boundary still gets one page more
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirmwareBackupLength(c.image, c.pagesize), c.backup) << c.image << " " << c.pagesize;
}
