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
    b.FlashRanges = {{0, 0, 4}, {0x83F000, 4, 3}};
    b.Flash = QByteArray("\x01\n\n\x02\xFF\x00\x07", 7);
    b.Eeprom = QByteArray(256, '\x5A');
    return b;
}

TEST(DeviceBackup, RoundTripsIdentityGeometryRangesAndImages)
{
    const QByteArray file = EncodeDeviceBackup(sample());
    EXPECT_TRUE(file.startsWith("PelkorLoader backup 1\nUnit: Pelkor GPRS\n"));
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
    EXPECT_FALSE(DecodeDeviceBackup(file.chopped(1), back, error));
    EXPECT_EQ(error, QStringLiteral("Filen är ingen giltig säkerhetskopia"));
    EXPECT_FALSE(DecodeDeviceBackup(QByteArray("PK\x03\x04 something"), back, error));
    QByteArray outside = file;
    outside.replace("FlashRange: 83F000", "FlashRange: 84F000");
    EXPECT_FALSE(DecodeDeviceBackup(outside, back, error));
}

} // namespace
