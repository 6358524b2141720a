#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

// Which thread holds an object that one thread at a time may use (the device object and its
// port). A thread that uses the object while nobody holds it takes it; after that, another thread
// takes it over explicitly, once the holder is done with it: the watcher has stopped, the worker's
// operation has ended, or a hand-over to the user-interface thread waits for its handler.
// Debug builds check every guarded use; release builds only record the hand-overs.
class ThreadHolding {
public:
    // The calling thread holds the object from now on. The caller vouches that the previous holder
    // no longer uses it.
    void TakeOver() noexcept { FHolder.store(std::this_thread::get_id()); }

    // True when the calling thread holds the object, which it takes when nobody holds it.
    bool HeldByCaller() noexcept
    {
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id holder{};
        return FHolder.compare_exchange_strong(holder, caller) || holder == caller;
    }

    // Debug builds end the program, naming what was used, when a thread that does not hold the
    // object uses it: two threads at once on what is meant for one is a fault to find, never to
    // run on with. Release builds check nothing.
    void Check([[maybe_unused]] const char* what) noexcept
    {
#ifndef NDEBUG
        if (!HeldByCaller())
            qFatal("%s on a thread that does not hold the object: no hand-over to this thread", what);
#endif
    }

private:
    std::atomic<std::thread::id> FHolder{};
};
