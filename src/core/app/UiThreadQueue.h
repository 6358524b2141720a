#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Runs actions on the thread this object lives in (the user-interface thread), one per event of
// that thread's queue, in the order they were handed in. The actions themselves wait in a queue of
// our own under our own lock, so the hand-over between threads is one that ThreadSanitizer can
// follow (it cannot see into Qt's event queue, which Debian does not build instrumented).
class UiThreadQueue : public QObject {
    Q_OBJECT

public:
    UiThreadQueue() = default;

    // Runs action there later; the caller does not wait.
    void Post(std::function<void()> action);

private:
    Q_INVOKABLE void RunNext();

    std::mutex FLock;
    std::deque<std::function<void()>> FWaiting;
};
