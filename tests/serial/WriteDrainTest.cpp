/*
 * Tests WaitUntilDrained, which repeatedly samples a queued-byte count through a callback. It
 * returns true once the count reaches zero. It returns false when the line reports -1, when the
 * budget that a second callback derives from the queued count runs out, or when the optional
 * cancel flag is set.
 */
#include "serial/WriteDrain.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The budget grows with the queue: 300 queued bytes give 620, in the same unit as aDay's
// 86,400,000.
const auto shortBudget = [](int64_t queued) { return queued * 2 + 20; };

TEST(WriteDrain, EndsWhenTheQueueEmptiesOrTheLineCannotSay)
{
    int64_t queued = 50;
    // The count falls 40, 30, 20, 10, 0 over five samples, so the wait has to keep sampling to
    // reach true.
    EXPECT_TRUE(WaitUntilDrained([&] { return queued = std::max<int64_t>(0, queued - 10); }, shortBudget, nullptr));
    EXPECT_TRUE(WaitUntilDrained([] { return int64_t{0}; }, shortBudget, nullptr));
    // A negative count means the line cannot report its queue, and that ends the wait at once with
    // false.
    EXPECT_FALSE(WaitUntilDrained([] { return int64_t{-1}; }, shortBudget, nullptr));
}

// An adapter that stops taking data keeps its queue full: the wait gives up instead of blocking.
TEST(WriteDrain, AStuckQueueEndsAtItsBudgetOrWhenCancelled)
{
    int64_t samples = 0;
    EXPECT_FALSE(WaitUntilDrained([&] { ++samples; return int64_t{300}; }, shortBudget, nullptr));
    // More than one sample shows the queue is polled repeatedly until the budget ends.
    EXPECT_GT(samples, 1);

    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cancel = true;
    });
    const auto aDay = [](int64_t) { return int64_t{24} * 3600 * 1000; };
    // The day-long budget cannot end this wait within the test, so only the flag set after 20 ms
    // can stop it.
    EXPECT_FALSE(WaitUntilDrained([] { return int64_t{300}; }, aDay, &cancel));
    canceller.join();
}

} // namespace
