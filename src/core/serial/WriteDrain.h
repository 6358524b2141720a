#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Waits until the bytes written to a line have left it. outstanding() gives the number still
// queued (negative: the line cannot say, which ends the wait as a failure). The wait is bounded:
// budgetMs(first count) is how long the queue may take to empty, and a set cancel flag ends it at
// once, so an adapter that stops taking data cannot hold the program. True when the queue emptied.
bool WaitUntilDrained(const std::function<int64_t()>& outstanding, const std::function<int64_t(int64_t)>& budgetMs,
                      const std::atomic<bool>* cancel);
