#pragma once

#include <atomic>

// While it lives, an interrupt (SIGINT, SIGTERM, SIGHUP) asks the running device work to give up,
// as closing the window does: the flag is set, the work stops at its next safe point, puts back
// what it must and detaches, and the command ends saying so. A question being asked on the
// terminal ends at once. A second interrupt ends the program at once, with the terminal put back.
// One lives at a time; the handlers and the flag it took over come back when it ends.
class InterruptCancels {
public:
    explicit InterruptCancels(std::atomic<bool>& cancelled);
    ~InterruptCancels();
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;

    // The first thing the program does: from here on an interrupt is caught even while no device
    // work lives to take it. One that came before the device work began cancels it as it begins.
    static void CatchFromStart();
    // Whether an interrupt has asked the work to give up.
    static bool Requested();
    // The run's exit status: one that would report success after an interrupt that no device work
    // took (it came before the command began or after its work ended) logs the interruption's
    // line and becomes 1.
    static int ExitStatus(int status);

private:
    std::atomic<bool>* outer;
};
