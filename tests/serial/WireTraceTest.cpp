/*
 * Checks that WireTrace::Line renders one chunk of serial traffic as seconds, direction, hex bytes
 * and a text column. It also checks that one Mask, passed by reference to successive calls, hides
 * byte positions counted across all of them and empties as its runs are passed.
 */
#include "serial/WireTrace.h"

#include <gtest/gtest.h>

TEST(WireTrace, LinesShowTimeDirectionHexAndTextWithMaskedBytesHidden)
{
    WireTrace::Mask none;
    const uint8_t frame[] = {'*', 'g', 0x00, 0x80, 0x06};
    // The true direction prints as "ut". The bytes 0x00, 0x80 and 0x06 show as dots in the text
    // column, while '*' and 'g' show as themselves.
    EXPECT_EQ(WireTrace::Line(1.5, true, frame, sizeof frame, none), QStringLiteral("    1.500000 ut 2A 67 00 80 06 | *g..."));

    // A mask runs on across chunks: bytes 3 to 5 and 7 hidden, then it is used up.
    WireTrace::Mask mask{{{3, 3}, {7, 1}}};
    const uint8_t first[] = {'A', 'B', 'C', 'D'};
    const uint8_t second[] = {'E', 'F', 'G', 'H', 'I'};
    EXPECT_EQ(WireTrace::Line(0, false, first, sizeof first, mask), QStringLiteral("    0.000000 in 41 42 43 ** | ABC*"));
    EXPECT_EQ(WireTrace::Line(0, false, second, sizeof second, mask),
              QStringLiteral("    0.000000 in ** ** 47 ** 49 | **G*I"));
    EXPECT_TRUE(mask.Runs.empty());
    // With the runs used up, a later chunk starting again at 'A' is shown unmasked.
    EXPECT_EQ(WireTrace::Line(0, false, first, 1, mask), QStringLiteral("    0.000000 in 41 | A"));
}
