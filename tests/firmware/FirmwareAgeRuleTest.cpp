#include "firmware/FirmwareAgeRule.h"

#include <gtest/gtest.h>

TEST(FirmwareAgeRule, PelkorServerAnswerFirstThenTheControlFile)
{
    const int v210 = FirmwareVersionNumber(2, 10);
    ASSERT_EQ(v210, 522);
    const struct {
        int answer;
        char build;
        int minimum;
        bool tooOld;
    } cases[] = {
        {1, 'c', 9999, false},  // the server's yes wins over any file value
        {0, 'c', -1, true},     // and so does its no
        {-3, 'c', 522, false},  // no answer: the file decides, equal is fine
        {-3, 'c', 523, true},
        {-1, 'b', 522, true},   // a beta of 2.10 counts as 521
        {-2, 'a', 522, true},
        {-3, 'b', 521, false},
        {-3, 'c', -1, false},   // no key, no warning
    };
    for (const auto& c : cases)
        EXPECT_EQ(PelkorFirmwareTooOld(c.answer, v210, c.build, c.minimum), c.tooOld)
            << c.answer << ' ' << c.build << ' ' << c.minimum;
}

TEST(FirmwareAgeRule, VigilnavAndTheStagedImageMarker)
{
    EXPECT_TRUE(VigilnavFirmwareTooOld(FirmwareVersionNumber(3, 1), 770));
    EXPECT_FALSE(VigilnavFirmwareTooOld(FirmwareVersionNumber(3, 1), 769));
    EXPECT_FALSE(VigilnavFirmwareTooOld(0, -1));

    EXPECT_TRUE(IsStagedImageMarker(0xAA, 0xFF));
    EXPECT_TRUE(IsStagedImageMarker(0x55, 0xFF));
    EXPECT_FALSE(IsStagedImageMarker(0x00, 0x00));
    EXPECT_FALSE(IsStagedImageMarker(0xAA, 0x00));
    EXPECT_FALSE(IsStagedImageMarker(0xFF, 0xFF));
}
