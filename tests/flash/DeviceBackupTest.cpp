/*
 * Round-trips a DeviceBackup through EncodeDeviceBackup and DecodeDeviceBackup, then checks that
 * the decoder refuses damaged input. One sample backup feeds every test. Variants are made either
 * by changing fields before encoding or by editing the encoded text, whose header and
 * "FlashRange:" lines the tests match literally. The decoder reports failure through its return
 * value and fills the error string.
 */
#include "flash/DeviceBackup.h"

#include <gtest/gtest.h>

namespace {

DeviceBackup sample()
{
    DeviceBackup b;
    b.UnitName = QStringLiteral("Pelkor GPRS");
    b.UnitVersion = QStringLiteral("1.8 beta 3");
    b.MemoryType = QStringLiteral("64Mbit");
    b.Serial = 0x0102030405060708ull;
    b.PageSize = 1056;
    b.Pages = 8192;
    b.FlashSize = 1056 * 8192;
    b.Taken = QDateTime(QDate(2025, 3, 1), QTime(12, 30, 5), Qt::UTC);
    // Ranges are {address, offset into Flash, length}: 4 bytes at 0 and 3 bytes at 0x83F000, so
    // Flash holds 7 bytes. FlashSize is 1056 * 8192 = 0x840000, which leaves the second range
    // inside the flash.
    b.FlashRanges = {{0, 0, 4}, {0x83F000, 4, 3}};
    // The image holds newlines and a zero byte, so the decoder must not split it as text.
    b.Flash = QByteArray("\x01\n\n\x02\xFF\x00\x07", 7);
    b.Eeprom = QByteArray(256, '\x5A');
    return b;
}

TEST(DeviceBackup, RoundTripsIdentityGeometryRangesAndImages)
{
    const QByteArray file = EncodeDeviceBackup(sample());
    EXPECT_TRUE(file.startsWith("PelkorLoader backup 1\nUnit: Pelkor GPRS\n"));
    // Each range is written as six hex digits of address and six of length.
    EXPECT_TRUE(file.contains("\nFlashRange: 83F000 000003\n"));
    DeviceBackup back;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(file, back, error)) << error.toStdString();
    EXPECT_EQ(back.UnitVersion, sample().UnitVersion);
    EXPECT_EQ(back.Serial, sample().Serial);
    EXPECT_EQ(back.FlashSize, sample().FlashSize);
    EXPECT_EQ(back.Taken, sample().Taken);
    EXPECT_EQ(back.FlashRanges, sample().FlashRanges);
    EXPECT_EQ(back.Flash, sample().Flash);
    EXPECT_EQ(back.Eeprom, sample().Eeprom);
}

TEST(DeviceBackup, RefusesTruncatedOrForeignFiles)
{
    const QByteArray file = EncodeDeviceBackup(sample());
    DeviceBackup back;
    QString error;
    // Dropping only the final byte is enough to fail, and the message is a fixed one.
    EXPECT_FALSE(DecodeDeviceBackup(file.chopped(1), back, error));
    EXPECT_EQ(error, QStringLiteral("Filen är ingen giltig säkerhetskopia"));
    EXPECT_FALSE(DecodeDeviceBackup(QByteArray("PK\x03\x04 something"), back, error));
    QByteArray outside = file;
    // 0x84F000 starts past the end of the 0x840000-byte flash.
    outside.replace("FlashRange: 83F000", "FlashRange: 84F000");
    EXPECT_FALSE(DecodeDeviceBackup(outside, back, error));
}

// A file the firmware update may write back must describe one flash and keep every range in it.
TEST(DeviceBackup, RefusesRangesOutsideTheOneDeclaredFlash)
{
    DeviceBackup small = sample();
    small.FlashSize = 0x1000;
    // 0x800 + 3 ends well inside 0x1000, so this file must decode.
    small.FlashRanges = {{0, 0, 4}, {0x800, 4, 3}};
    const QByteArray good = EncodeDeviceBackup(small);
    DeviceBackup back;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(good, back, error));

    // Two ranges of 2 GiB each add up to nothing in 32 bits and would point past the bytes.
    DeviceBackup wrapping = small;
    // The largest size keeps each 2 GiB range inside the flash on its own. The empty image matches
    // the sum once that sum wraps to zero.
    wrapping.FlashSize = 0xFFFFFFFFu;
    wrapping.Flash.clear();
    QByteArray wrapped = EncodeDeviceBackup(wrapping);
    wrapped.replace("FlashRange: 000000 000004\nFlashRange: 000800 000003", "FlashRange: 000000 80000000\nFlashRange: 000000 80000000");

    // In the last case 0xFFE + 3 = 0x1001, which runs one byte past the 0x1000-byte flash.
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        // The range was checked against the first size, which a later line replaces.
        {"size declared twice", QByteArray(good).replace("EepromBytes", "FlashSize: 16\nEepromBytes")},
        {"lengths wrapping around", wrapped},
        {"range past the end", QByteArray(good).replace("FlashRange: 000800 000003", "FlashRange: 000FFE 000003")},
    };
    for (const auto& c : cases) {
        // Guards that each edit matched the encoded text; otherwise the case would only decode the
        // good file again.
        ASSERT_NE(c.file, good) << c.what;
        EXPECT_FALSE(DecodeDeviceBackup(c.file, back, error)) << c.what;
    }
}

} // namespace
