/*
 * Checks that HeldByCaller answers true for the thread that holds a ThreadHolding and false for
 * any other thread, and that TakeOver hands the holding to the calling thread, which keeps it
 * until some thread calls TakeOver again.
 */
#include "common/ThreadHolding.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadHolding, TheFirstUserTakesAFreeObjectAndAnotherThreadOnlyByTakingItOver)
{
    ThreadHolding holding;
    EXPECT_TRUE(holding.HeldByCaller());

    bool otherHolds = true;
    std::thread([&] { otherHolds = holding.HeldByCaller(); }).join();
    EXPECT_FALSE(otherHolds);
    EXPECT_TRUE(holding.HeldByCaller());

    std::thread([&] {
        holding.TakeOver();
        otherHolds = holding.HeldByCaller();
    }).join();
    EXPECT_TRUE(otherHolds);
    EXPECT_FALSE(holding.HeldByCaller()) << "handed over, and not back";

    holding.TakeOver();
    EXPECT_TRUE(holding.HeldByCaller());
}
