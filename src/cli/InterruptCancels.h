#pragma once

#include <atomic>

// While it lives, an interrupt (SIGINT, SIGTERM, SIGHUP) asks the running device work to give up,
// as closing the window does: the flag is set, the work stops at its next block boundary and
// detaches, and the command ends with its failure line. A second interrupt ends the program at
// once. Only one may live at a time; the previous handlers come back when it ends.
class InterruptCancels {
public:
    explicit InterruptCancels(std::atomic<bool>& cancelled);
    ~InterruptCancels();
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;
};
