#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// The worker's side of a dialog. A worker that needs the user hands a procedure to the
// user-interface thread and waits for it; while it waits, the dialog may hand device work back to
// it (a sound to play, a file to fetch), so the device stays with the worker and the window keeps
// drawing while the device is busy.
class UiHandOver {
public:
    using Post = std::function<void(std::function<void()>)>;

    UiHandOver() = default;
    UiHandOver(const UiHandOver&) = delete;
    UiHandOver& operator=(const UiHandOver&) = delete;

    // Worker: posts procedure with post and returns once it has run, running the work handed back
    // meanwhile, in the order it came (work handed back before the procedure ended runs too). What
    // procedure threw is thrown here, else the first exception of the work handed back. Work that
    // itself asks the user nests.
    void Run(const std::function<void()>& procedure, const Post& post);

    // User-interface thread: gives work to the worker waiting in Run and returns at once; false,
    // taking nothing, when no worker waits.
    bool HandBack(std::function<void()> work);

private:
    struct Wait;

    std::mutex lock;
    std::condition_variable wake;
    // The innermost Run; the worker is one thread, so nested waits end in reverse order.
    Wait* waiting = nullptr;
};
