#pragma once

#include <atomic>

// While it lives, an interrupt (SIGINT, SIGTERM, SIGHUP) asks the running device work to give up,
// as closing the window does: the flag is set, the work stops at its next safe point, puts back
// what it must and detaches, and the command ends saying so. A question being asked on the
// terminal ends at once. A second interrupt ends the program at once, with the terminal put back.
// Only one may live at a time; the previous handlers come back when it ends.
class InterruptCancels {
public:
    explicit InterruptCancels(std::atomic<bool>& cancelled);
    ~InterruptCancels();
    // Whether an interrupt has asked the work to give up (false while none lives).
    static bool Requested();
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;
};
