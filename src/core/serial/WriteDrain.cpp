/*
 * Polls outstanding() once a millisecond until it reports zero, a negative count, cancellation or
 * the deadline; budgetMs fixes the deadline from the first nonzero count.
 */
#include "serial/WriteDrain.h"

#include <chrono>
#include <thread>

namespace {
constexpr auto PollInterval = std::chrono::milliseconds(1);
}

bool WaitUntilDrained(const std::function<int64_t()>& outstanding, const std::function<int64_t(int64_t)>& budgetMs,
                      const std::atomic<bool>* cancel)
{
    int64_t queued = outstanding();
    // A line that is already empty succeeds without calling budgetMs.
    if (queued <= 0)
        return queued == 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs(queued));
    for (;;) {
        if (cancel != nullptr && cancel->load())
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(PollInterval);
        queued = outstanding();
        if (queued <= 0)
            return queued == 0;
    }
}
