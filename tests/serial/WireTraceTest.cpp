#include "serial/WireTrace.h"

#include <gtest/gtest.h>

TEST(WireTrace, LinesShowTimeDirectionHexAndTextWithMaskedBytesHidden)
{
    WireTrace::Mask none;
    const uint8_t frame[] = {'*', 'g', 0x00, 0x80, 0x06};
    EXPECT_EQ(WireTrace::Line(1.5, true, frame, sizeof frame, none), QStringLiteral("    1.500000 ut 2A 67 00 80 06 | *g..."));

    // A mask runs on across chunks: skip 3, hide 3.
    WireTrace::Mask mask{3, 3};
    const uint8_t first[] = {'A', 'B', 'C', 'D'};
    const uint8_t second[] = {'E', 'F', 'G'};
    EXPECT_EQ(WireTrace::Line(0, false, first, sizeof first, mask), QStringLiteral("    0.000000 in 41 42 43 ** | ABC*"));
    EXPECT_EQ(WireTrace::Line(0, false, second, sizeof second, mask), QStringLiteral("    0.000000 in ** ** 47 | **G"));
    EXPECT_EQ(mask.Count, 0u);
}
