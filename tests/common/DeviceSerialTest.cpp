/*
 * Checks DeviceSerial's text forms, its value for an unreadable serial, and which inputs Parse
 * accepts. Hex gives 16 uppercase digits, Text(false) adds a 0x prefix, and Text(true) gives
 * decimal. Parse reads both Text forms back for numbers from 0 up to UINT64_MAX.
 */
#include "common/DeviceSerial.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(DeviceSerial, HexAndTheTwoShownForms)
{
    const DeviceSerial pelkor(0x0000DE3000C0FFEEull);
    EXPECT_EQ(pelkor.Hex(), QStringLiteral("0000DE3000C0FFEE"));
    EXPECT_EQ(pelkor.Text(false), QStringLiteral("0x0000DE3000C0FFEE"));
    EXPECT_EQ(DeviceSerial(4711).Text(true), QStringLiteral("4711"));
    EXPECT_EQ(DeviceSerial(UINT64_MAX).Hex(), QStringLiteral("FFFFFFFFFFFFFFFF"));
}

TEST(DeviceSerial, OneIsTheUnreadableSerial)
{
    // A default-built serial holds 1, which counts as unknown, while 0 counts as known.
    EXPECT_FALSE(DeviceSerial().IsKnown());
    EXPECT_EQ(DeviceSerial().Number(), 1u);
    EXPECT_FALSE(DeviceSerial(1).IsKnown());
    EXPECT_TRUE(DeviceSerial(0).IsKnown());
}

TEST(DeviceSerial, ParseReadsBackWhatTextWrote)
{
    for (const uint64_t number : {uint64_t{0}, uint64_t{1}, uint64_t{4711}, uint64_t{0x0000DE3000C0FFEE}, UINT64_MAX}) {
        for (const bool vigilnav : {false, true}) {
            const std::optional<DeviceSerial> back = DeviceSerial::Parse(DeviceSerial(number).Text(vigilnav));
            ASSERT_TRUE(back.has_value()) << number;
            EXPECT_EQ(back->Number(), number);
        }
    }
    EXPECT_EQ(DeviceSerial::Parse(QStringLiteral("0xff"))->Number(), 255u);
}

TEST(DeviceSerial, ParseRefusesAnythingElse)
{
    // Refused: empty text, a bare 0x, seventeen hex digits even when leading zeros keep the value
    // in range, 2^64 in decimal, signs, spaces, an uppercase X, stray letters and non-ASCII
    // digits.
    for (const char* text : {"", "0x", "0x00000000000000001", "18446744073709551616", "-1", "+1", " 12", "12 ",
                             "0X12", "12a", "0xG1", "٣"}) {
        EXPECT_FALSE(DeviceSerial::Parse(QString::fromUtf8(text)).has_value()) << text;
    }
}
