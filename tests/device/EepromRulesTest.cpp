#include "device/EepromRules.h"

#include <array>
#include <numeric>

#include <gtest/gtest.h>

namespace {

using Image = std::array<uint8_t, PelkorImageSize>;

Image patternedImage()
{
    Image image{};
    std::iota(image.begin(), image.end(), uint8_t{7});
    return image;
}

} // namespace

TEST(PelkorChecksums, AllZeroImageFails)
{
    const Image zero{};
    EXPECT_FALSE(PelkorChecksumsValid(zero, 2, 0));
    EXPECT_FALSE(PelkorChecksumsValid(zero, 0, 5));
}

TEST(PelkorChecksums, AreasOneToThreeGuardedFourToSixNot)
{
    Image image = patternedImage();
    StampPelkorChecksums(image, 1, 8, 512);
    ASSERT_TRUE(PelkorChecksumsValid(image, 1, 8));
    for (const int at : {0, 30, 31, 32, 94, 95, 96, 126, 127}) {
        Image changed = image;
        changed[at] ^= 0x01;
        EXPECT_FALSE(PelkorChecksumsValid(changed, 1, 8)) << at;
    }
    for (const int at : {128, 159, 160, 223, 224, 255}) {
        Image changed = image;
        changed[at] ^= 0x01;
        EXPECT_TRUE(PelkorChecksumsValid(changed, 1, 8)) << at;
    }
}

TEST(PelkorChecksums, FirmwareVersionDecidesAreas)
{
    // Firmware 0.7 and older: area 3 is not checked on reading.
    Image image = patternedImage();
    StampPelkorChecksums(image, 0, 7, 128);
    image[127] ^= 0xFF;
    EXPECT_TRUE(PelkorChecksumsValid(image, 0, 7));
    EXPECT_FALSE(PelkorChecksumsValid(image, 0, 8));

    // Firmware 0.6 writes area 2 over bytes 32..62 only.
    Image old = patternedImage();
    StampPelkorChecksums(old, 0, 6, 128);
    EXPECT_EQ(old[95], XorChecksum(old, 32, 62));
    Image newer = patternedImage();
    StampPelkorChecksums(newer, 0, 7, 128);
    EXPECT_EQ(newer[95], XorChecksum(newer, 32, 94));

    // A 128-byte device keeps no checksums in the upper half.
    Image small = patternedImage();
    StampPelkorChecksums(small, 1, 8, 128);
    EXPECT_EQ(small[159], patternedImage()[159]);
    Image large = patternedImage();
    StampPelkorChecksums(large, 1, 8, 512);
    EXPECT_EQ(large[255], XorChecksum(large, 224, 254));
}

TEST(DeviceDate, CorrectionAndFaultDetection)
{
    struct Case {
        uint8_t y, m, d;
        uint8_t wantY, wantM, wantD;
        bool fault;
    };
    const QDate today(2026, 1, 1); // limit 2006-05-18
    const Case cases[] = {
        {5, 3, 10, 24, 10, 24, false},   // one step of 7168 days
        {6, 5, 18, 26, 1, 1, false},     // exactly on the limit still moves
        {6, 5, 19, 6, 5, 19, false},     // the day after does not
        {61, 3, 1, 61, 3, 1, true},      // 2061 in March: the device's date fault, not moved
        {61, 4, 1, 61, 4, 1, false},
        {5, 2, 30, 5, 2, 30, false},     // no such date: untouched
        {95, 1, 1, 14, 8, 17, false},    // a 1900s year byte comes back into the 2000 window
    };
    for (const auto& c : cases) {
        uint8_t y = c.y, m = c.m, d = c.d;
        CorrectDeviceDate(y, m, d, today);
        EXPECT_EQ(IsDate7168Bug(c.y, c.m), c.fault) << int(c.y);
        EXPECT_EQ(y, c.wantY) << int(c.y) << "-" << int(c.m) << "-" << int(c.d);
        EXPECT_EQ(m, c.wantM);
        EXPECT_EQ(d, c.wantD);
    }
}
