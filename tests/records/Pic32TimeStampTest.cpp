/*
 * Tests for the four-byte device float (exponent byte, then three mantissa bytes) and for
 * TimeStamp, the date record. Fixed vectors pin exact bytes. A seeded sweep over random raw words
 * requires each word either to decode to a finite float that encodes back to the same bytes, or to
 * raise Pic32Error, and only when the exponent byte is 0 or 255. A second sweep requires every
 * finite float to survive an encode and decode, with subnormals coming back as zero. The TimeStamp
 * tests check the field mapping, the little-endian year and the throw on impossible dates.
 */
#include "records/Pic32.h"
#include "records/TimeStamp.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {
// Lists the fields in the same order as the byte arrays in the cases, Exp first.
std::array<uint8_t, 4> Bytes(const Pic32& p)
{
    return {p.Exp, p.M0, p.M1, p.M2};
}

// A value that decodes gives the text "no error", so the failure shows up as a mismatched message
// instead of aborting the test. Exceptions of any other type are not caught here.
std::string ErrorOf(const Pic32& p)
{
    try {
        Pic32ToFloat(p);
    } catch (const Pic32Error& e) {
        return e.what();
    }
    return "no error";
}
} // namespace

TEST(Pic32, EncodesTheDeviceLayout)
{
    struct Case {
        float value;
        std::array<uint8_t, 4> bytes;
    };
    // Both zeros must encode to four zero bytes. For -2.5, which is 1.25 × 2^1, the exponent is
    // 127 + 1 = 0x80 and M0 = 0xA0: 0x80 for the sign plus 0x20 for the 0.25 fraction. The last
    // case has all three mantissa bytes nonzero, which checks their order.
    const Case cases[] = {
        {0.0f, {0, 0, 0, 0}},
        {-0.0f, {0, 0, 0, 0}},
        {1.0f, {0x7F, 0x00, 0x00, 0x00}},
        {-2.5f, {0x80, 0xA0, 0x00, 0x00}},
        {std::bit_cast<float>(0x4265AD61u), {0x84, 0x65, 0xAD, 0x61}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(FloatToPic32(c.value)), c.bytes) << c.value;
        // Under ==, -0.0 equals 0.0, so this check passes for the negative zero even though the
        // encoding drops its sign.
        EXPECT_EQ(Pic32ToFloat(FloatToPic32(c.value)), c.value) << c.value;
    }
}

TEST(Pic32, NegativeZeroReadsAsZero)
{
    // With exponent 0, a lone sign bit in M0 is still accepted as zero. The corrupt-zero cases
    // below differ because they carry mantissa bits.
    const float v = Pic32ToFloat(Pic32{0, 0x80, 0, 0});
    EXPECT_EQ(v, 0.0f);
}

TEST(Pic32, InvalidValuesRaiseTheirMessages)
{
    const std::string corrupt = "Ogiltigt Pic32-värde: Korrupt nolla (mantissan är inte tom).";
    const std::string nan = "Ogiltigt Pic32-värde: Värdet representerar NaN eller Infinity.";
    // Both a low mantissa bit and a sign bit that comes with mantissa bits make a zero exponent
    // corrupt.
    EXPECT_EQ(ErrorOf(Pic32{0, 0, 0, 1}), corrupt);
    EXPECT_EQ(ErrorOf(Pic32{0, 0x81, 0, 0}), corrupt);
    // Exponent 255 is rejected whatever the mantissa holds. NaN and negative infinity both encode
    // to something that fails on decode with the same message.
    EXPECT_EQ(ErrorOf(Pic32{255, 0, 0, 0}), nan);
    EXPECT_EQ(ErrorOf(FloatToPic32(std::numeric_limits<float>::quiet_NaN())), nan);
    EXPECT_EQ(ErrorOf(FloatToPic32(-std::numeric_limits<float>::infinity())), nan);
}

TEST(Pic32, AnyFourBytesGiveAFiniteValueOrAPic32Error)
{
    // The fixed seed makes all 200000 draws repeatable.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t raw = random();
        Pic32 p;
        // This fills the four fields from the raw word's bytes in memory order.
        std::memcpy(&p, &raw, sizeof p);
        try {
            const float v = Pic32ToFloat(p);
            ASSERT_TRUE(std::isfinite(v));
            // Every decoded zero encodes back as four zero bytes. So a word such as {0, 0x80, 0,
            // 0} is expected back as zeros, not as its own bytes.
            const std::array<uint8_t, 4> expected = v == 0.0f ? std::array<uint8_t, 4>{} : Bytes(p);
            ASSERT_EQ(Bytes(FloatToPic32(v)), expected);
        } catch (const Pic32Error&) {
            // Only the two exponent values rejected above may end up here.
            ASSERT_TRUE(p.Exp == 0 || p.Exp == 255);
        }
    }
}

TEST(TimeStamp, KeepsMillisecondsModulo256)
{
    // 300 ms is stored in Sec100 modulo 256: 300 - 256 = 44. The value read back therefore carries
    // 44 ms.
    const QDateTime noon(QDate(2024, 6, 1), QTime(12, 0, 0, 300));
    const TimeStamp ts = DateTimeToTimeStamp(noon);
    EXPECT_EQ(ts.Year, 2024);
    EXPECT_EQ(ts.Month, 6);
    EXPECT_EQ(ts.Day, 1);
    EXPECT_EQ(ts.Hour, 12);
    EXPECT_EQ(ts.Sec100, 44);
    EXPECT_EQ(TimeStampToDateTime(ts), QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 44)));

    uint8_t raw[8];
    std::memcpy(raw, &ts, sizeof raw);
    // 2024 is 0x07E8, so the low byte comes first in memory.
    EXPECT_EQ(raw[0], 0xE8); // 2024 little-endian
    EXPECT_EQ(raw[1], 0x07);
}

TEST(TimeStamp, ImpossibleFieldsFail)
{
    // The cases are month 13, February 29 in a non-leap year, hour 24, minute 60, and every field
    // zero.
    const TimeStamp bad[] = {
        {2024, 13, 1, 0, 0, 0, 0},
        {2023, 2, 29, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (const TimeStamp& ts : bad)
        EXPECT_THROW(TimeStampToDateTime(ts), TimeStampError);
}

// Whatever finite float the program holds must survive a trip through the device layout; a value
// too small for it (a subnormal) is stored as zero.
TEST(Pic32, EveryFiniteFloatReadsBack)
{
    std::mt19937 random(11);
    // ±1e-40 and denorm_min are subnormal and so must read back as zero. 60.0 is an ordinary
    // value.
    std::vector<float> values{1e-40f, -1e-40f, std::numeric_limits<float>::denorm_min(), 60.0f};
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns are used; infinities and NaNs are skipped because their encodings
        // are meant to fail on decode.
        const float v = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isfinite(v))
            values.push_back(v);
    }
    for (const float v : values) {
        float back = 0.0f;
        ASSERT_NO_THROW(back = Pic32ToFloat(FloatToPic32(v))) << v;
        // The expected value is the input itself, or 0.0 when the input is subnormal.
        ASSERT_EQ(back, std::fpclassify(v) == FP_SUBNORMAL ? 0.0f : v) << v;
    }
}
