#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class AdapterChanges;
class TVigilPelkor;

// The connection state the main window keeps and the watcher reads.
enum class DeviceStatusEnum : uint8_t { Unknown = 0, Disconnected = 1, Attached = 2, Online = 3, DriverError = 4 };

// What the watcher needs from the window that owns it. The four handlers run on the
// user-interface thread while the watcher waits for them; they alone change the state.
class ConnectionWindow {
public:
    virtual ~ConnectionWindow() = default;

    // Read by the watcher at the start of every pass.
    virtual DeviceStatusEnum DeviceStatus() const = 0;
    virtual void SearchingHandler() = 0;
    // Called with the device still attached; the handler detaches it.
    virtual void Connected() = 0;
    virtual void NotConnected() = 0;
    virtual void RemovedHandler() = 0;

    // Runs action on the user-interface thread later; the caller does not wait.
    virtual void PostToUI(std::function<void()> action) = 0;
    virtual bool IsUiThread() const = 0;
};

// The device watcher: a thread of its own that looks for the adapter, attaches and identifies a
// device that shows up and notices one that goes away, reporting each event to the window through
// a synchronous hand-over. It starts running when it is made. A pass runs when the adapter folders
// change (the kernel says so), about every 100 ms while a present device is not yet identified or
// the folders cannot be watched, and every ten seconds otherwise: while nothing happens it costs
// next to nothing.
class ConnectionManager {
public:
    static constexpr int PassIntervalMs = 100;
    static constexpr int QuietPassIntervalMs = 10000;

    ConnectionManager(TVigilPelkor& ab, ConnectionWindow& window);
    // Stops the watcher first.
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Asks the watcher to end and waits until its thread has ended; the calling thread then holds
    // the device. On the user-interface thread the wait keeps serving a hand-over the watcher is
    // waiting on, so the two never wait for each other; the handler runs before Stop returns. Must
    // not be called from inside a handler.
    void Stop();
    // True on the user-interface thread while one of the handlers runs (a dialog of the
    // connection step may be open).
    bool InHandOver() const;
    // True while the watcher waits for a hand-over nobody has started to serve yet.
    bool WaitingForHandOver() const;

    struct Shared;

private:
    void Run();
    bool Terminating() const;
    // One pass of the state machine; true when it should run again soon.
    bool Pass();
    void WaitForChange(AdapterChanges& changes, int timeoutMs);
    void HandOver(void (ConnectionWindow::*handler)());

    TVigilPelkor& Device;
    ConnectionWindow& Window;
    std::shared_ptr<Shared> State;
    // Readable once Stop was called: ends the wait between passes at once.
    int WakeFd;
    std::thread Thread;
};
