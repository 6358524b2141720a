/*
 * Checks bit-group access on FLAGS4_TYPE and the byte offsets at which fields of EEPROM_data and
 * VIGILNAVEE_STRUCT sit in their raw bytes.
 */
#include "records/EepromData.h"
#include "records/VigilnavRecords.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FlagByte, GroupWriteKeepsTheOtherBits)
{
    FLAGS4_TYPE f{{0b1010'1010}};
    f.Set(FLAGS4_TYPE::NmeaOutput, 1);
    // Starting from 1010'1010, writing 1 turns only bits 7 and 6 into 01, so NmeaOutput is a
    // two-bit group at the top. Writing 7 keeps only its low two bits, 11.
    EXPECT_EQ(f.Data, 0b0110'1010);
    EXPECT_EQ(f.Get(FLAGS4_TYPE::NmeaOutput), 1);
    f.Set(FLAGS4_TYPE::NmeaOutput, 7); // cut to the group's width
    EXPECT_EQ(f.Data, 0b1110'1010);
    f.Set(FLAGS4_TYPE::HideIsa, true);
    f.Set(FLAGS4_TYPE::SilentWarning, false);
    // Setting HideIsa turns on bit 0 and clearing SilentWarning turns off bit 5, giving 1100'1011.
    EXPECT_EQ(f.Data, 0b1100'1011);
    EXPECT_TRUE(f.Get(FLAGS4_TYPE::HideIsa));
}

TEST(EepromImage, FieldsSitAtTheirDeviceOffsets)
{
    EEPROM_data ee{};
    ee.lat = 1.0f;
    ee.pin = 0x1234;
    ee.SpeedLimits[9].Red = -1;
    ee.checksum6 = 0x5A;
    const auto b = ee._byte();
    // 1.0f is 0x3F800000 stored low byte first, so a lat at offset 0 puts 0x80 at byte 2 and 0x3F
    // at byte 3.
    EXPECT_EQ(b[3], 0x3F);
    EXPECT_EQ(b[2], 0x80);
    EXPECT_EQ(b[122], 0x34);
    EXPECT_EQ(b[123], 0x12);
    EXPECT_EQ(b[57], 0xFF);
    EXPECT_EQ(b[255], 0x5A);

    VIGILNAVEE_STRUCT v{};
    v.TripDisp = 1.0f;
    uint8_t raw[45];
    std::memcpy(raw, &v, sizeof raw);
    // The high byte of TripDisp at byte 44 means the float fills bytes 41 to 44.
    EXPECT_EQ(raw[44], 0x3F);
}
