/*
 * Checks ProgressThrottle::ShouldReport(position, total) against an interval in milliseconds. A
 * position of 0, or a position equal to a nonzero total, is let through at once, and positions in
 * between are let through only once the interval has run since the last report, or since
 * construction if there has been none.
 */
#include "common/ProgressThrottle.h"

#include <gtest/gtest.h>

TEST(ProgressThrottle, LetsThroughEveryStartAndEndButNotARushInBetween)
{
    ProgressThrottle throttle(60 * 60 * 1000);
    EXPECT_TRUE(throttle.ShouldReport(0, 1000));
    EXPECT_FALSE(throttle.ShouldReport(10, 1000));
    EXPECT_FALSE(throttle.ShouldReport(999, 1000));
    EXPECT_TRUE(throttle.ShouldReport(1000, 1000));
    // A second loop starts again at 0; an unknown total (0) never counts as the end.
    EXPECT_TRUE(throttle.ShouldReport(0, 400));
    // With a total of 0 no position can equal the total, so 5000 counts as a position in between
    // and is held back by the hour-long interval.
    EXPECT_FALSE(throttle.ShouldReport(5000, 0));
}

TEST(ProgressThrottle, TheIntervalCountsFromTheLastReport)
{
    ProgressThrottle throttle(0);
    EXPECT_TRUE(throttle.ShouldReport(10, 1000));
    EXPECT_TRUE(throttle.ShouldReport(11, 1000));
    ProgressThrottle slow(60 * 60 * 1000);
    EXPECT_FALSE(slow.ShouldReport(10, 1000)) << "the interval runs from construction";
}
