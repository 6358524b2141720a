// The Pelkor settings image's checksums against bytes worked out by hand. The emulator stamps its
// images with the same code, so a wrong area or range would pass every test that goes through it;
// these vectors are written out here, not computed.

#include "device/EepromRules.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

namespace {

using Image = std::array<uint8_t, PelkorImageSize>;
using Bytes = std::initializer_list<std::pair<int, uint8_t>>;

// A 256-byte image that is zero but for the bytes listed.
Image ImageWith(Bytes bytes)
{
    Image image{};
    for (const auto& [at, value] : bytes)
        image[size_t(at)] = value;
    return image;
}

// A few settings in every area (the checksum bytes left at zero):
//   area 1: lat 57.5 (00 00 66 42), lon 12.25 (00 00 44 41), date 2025-06-15 (19 06 0F),
//           LoggerCount 3 (03 00)
//   area 2: DisplayMode 2 at 32, flags4 0x10 at 62 (the last byte old firmware covers),
//           0x05 at 63 (the first one it does not), flags8 0x20 at 94
//   area 3: pin 1234 (D2 04) at 122
//   areas 4 to 6: 0x01 at 128; gps_baud 3 and wifi_baud 4 at 160 and 161; 0xFF at 254
const Bytes Settings = {
    {2, 0x66},  {3, 0x42},   {6, 0x44},   {7, 0x41},   {10, 0x19},  {11, 0x06}, {12, 0x0F}, {26, 0x03},
    {32, 0x02}, {62, 0x10},  {63, 0x05},  {94, 0x20},  {122, 0xD2}, {123, 0x04},
    {128, 0x01}, {160, 0x03}, {161, 0x04}, {254, 0xFF},
};

// Each checksum is 0xAA XOR the data bytes of its area:
//   31:  AA^66^42^44^41^19^06^0F^03 = 98
//   95:  AA^02^10^05^20 = 9D over 32..94;  AA^02^10 = B8 over 32..62 (firmware 0.6 and older)
//   127: AA^D2^04 = 7C
//   159: AA^01 = AB;  223: AA^03^04 = AD;  255: AA^FF = 55
Image Stamped(uint8_t checksum2, bool upperAreas)
{
    Image image = ImageWith(Settings);
    image[31] = 0x98;
    image[95] = checksum2;
    image[127] = 0x7C;
    if (upperAreas) {
        image[159] = 0xAB;
        image[223] = 0xAD;
        image[255] = 0x55;
    }
    return image;
}

} // namespace

TEST(EepromChecksumVectors, ZeroDataHasEveryChecksumAtAA)
{
    const Image image = ImageWith({{31, 0xAA}, {95, 0xAA}, {127, 0xAA}});
    EXPECT_TRUE(PelkorChecksumsValid(image, 1, 8));
    Image stamped{};
    StampPelkorChecksums(stamped, 1, 8, 512);
    EXPECT_EQ(stamped, ImageWith({{31, 0xAA}, {95, 0xAA}, {127, 0xAA}, {159, 0xAA}, {223, 0xAA}, {255, 0xAA}}));
}

TEST(EepromChecksumVectors, StampsTheAreasTheDeviceKeeps)
{
    struct Case {
        const char* what;
        uint8_t VerHi, VerLo;
        uint16_t eepromsize;
        Image expected;
    };
    const Case cases[] = {
        {"firmware 1.8, 512 bytes: all six areas", 1, 8, 512, Stamped(0x9D, true)},
        {"firmware 0.7, 128 bytes: areas 1 to 3", 0, 7, 128, Stamped(0x9D, false)},
        {"firmware 0.6: area 2 ends at byte 62", 0, 6, 128, Stamped(0xB8, false)},
    };
    for (const Case& c : cases) {
        Image image = ImageWith(Settings);
        StampPelkorChecksums(image, c.VerHi, c.VerLo, c.eepromsize);
        EXPECT_EQ(image, c.expected) << c.what;
    }
}

TEST(EepromChecksumVectors, ReadingChecksAreasOneToThreeByFirmware)
{
    const Image good = Stamped(0x9D, true);
    EXPECT_TRUE(PelkorChecksumsValid(good, 1, 8));

    Image wrongArea3 = good;
    wrongArea3[127] = 0x00;
    EXPECT_TRUE(PelkorChecksumsValid(wrongArea3, 0, 7)) << "firmware 0.7 does not keep area 3";
    EXPECT_FALSE(PelkorChecksumsValid(wrongArea3, 0, 8));

    Image wrongUpper = good;
    wrongUpper[159] = 0x00;
    wrongUpper[223] = 0x00;
    wrongUpper[255] = 0x00;
    EXPECT_TRUE(PelkorChecksumsValid(wrongUpper, 1, 8)) << "areas 4 to 6 are not checked on reading";

    for (const int at : {31, 95}) {
        Image wrong = good;
        wrong[size_t(at)] = 0x00;
        EXPECT_FALSE(PelkorChecksumsValid(wrong, 0, 5)) << at;
    }
}
