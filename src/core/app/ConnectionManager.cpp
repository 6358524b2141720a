#include "app/ConnectionManager.h"

#include "app/UnexpectedError.h"
#include "device/VigilnavPelkor.h"
#include "serial/AdapterChanges.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// What the watcher thread and the user-interface thread share. A posted serve action holds it
// too, so one that runs after the watcher object is gone finds nothing to do.
struct ConnectionManager::Shared {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::function<void()> Pending; // a handler waiting to be run on the user-interface thread
    bool Serving = false;          // a handler is running on the user-interface thread
    bool Terminate = false;
    bool Finished = false;

    // User-interface thread: runs the waiting handler, if there still is one.
    void Serve()
    {
        std::function<void()> handler;
        {
            std::lock_guard lock(Mutex);
            if (!Pending)
                return;
            handler = std::move(Pending);
            Pending = nullptr;
            Serving = true;
        }
        try {
            handler();
        } catch (...) {
            // A failing handler must not leave the watcher waiting for good; the state it
            // should have set is simply not set, and the next pass tries again.
            LogDroppedError("device watcher:", std::current_exception());
        }
        {
            std::lock_guard lock(Mutex);
            Serving = false;
        }
        Changed.notify_all();
    }
};

ConnectionManager::ConnectionManager(TVigilPelkor& ab, ConnectionWindow& window)
    : Device(ab)
    , Window(window)
    , State(std::make_shared<Shared>())
    , WakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    Thread = std::thread([this] { Run(); });
}

ConnectionManager::~ConnectionManager()
{
    Stop();
    if (WakeFd >= 0)
        ::close(WakeFd);
}

void ConnectionManager::Stop()
{
    {
        std::lock_guard lock(State->Mutex);
        State->Terminate = true;
    }
    State->Changed.notify_all();
    if (WakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(WakeFd, &one, sizeof one);
    }
    if (!Thread.joinable())
        return;
    if (Window.IsUiThread()) {
        std::unique_lock lock(State->Mutex);
        while (!State->Finished) {
            State->Changed.wait(lock, [this] { return State->Finished || State->Pending; });
            if (State->Pending) {
                lock.unlock();
                State->Serve();
                lock.lock();
            }
        }
    }
    Thread.join();
    // The watcher hands the device to the thread that stopped it.
    Device.Holder.TakeOver();
}

bool ConnectionManager::InHandOver() const
{
    std::lock_guard lock(State->Mutex);
    return State->Serving;
}

bool ConnectionManager::WaitingForHandOver() const
{
    std::lock_guard lock(State->Mutex);
    return static_cast<bool>(State->Pending);
}

void ConnectionManager::Run()
{
    // The window made the watcher to hand it the device between operations.
    Device.Holder.TakeOver();
    // Watched from before the first pass, so a change during it wakes the next one.
    AdapterChanges changes(Device.Port->SysfsRoot, Device.Port->DevRoot);
    while (!Terminating()) {
        const bool retrySoon = Pass();
        // Between passes the thread sleeps until the adapter folders change. It looks again after
        // PassIntervalMs while a present device could not be identified (it is retried on every
        // pass) or while the folders cannot be watched, and otherwise after QuietPassIntervalMs,
        // in case a file system left a change unreported.
        WaitForChange(changes, retrySoon || !changes.Watching() ? PassIntervalMs : QuietPassIntervalMs);
    }
    {
        std::lock_guard lock(State->Mutex);
        State->Finished = true;
    }
    State->Changed.notify_all();
}

bool ConnectionManager::Terminating() const
{
    std::lock_guard lock(State->Mutex);
    return State->Terminate;
}

void ConnectionManager::WaitForChange(AdapterChanges& changes, int timeoutMs)
{
    pollfd waits[2] = {{WakeFd, POLLIN, 0}, {changes.Descriptor(), POLLIN, 0}};
    const nfds_t count = changes.Descriptor() >= 0 ? 2 : 1;
    if (::poll(waits, count, timeoutMs) > 0 && (waits[1].revents & POLLIN))
        changes.TakeChanges();
}

bool ConnectionManager::Pass()
{
    // An attach that did not end with the device identified is tried again on the next pass.
    const auto attach = [this] {
        HandOver(&ConnectionWindow::SearchingHandler);
        const bool found = Device.Connect(true, true, true, true);
        HandOver(found ? &ConnectionWindow::Connected : &ConnectionWindow::NotConnected);
        return Window.DeviceStatus() != DeviceStatusEnum::Attached;
    };
    switch (Window.DeviceStatus()) {
    case DeviceStatusEnum::Unknown:
        return attach();
    case DeviceStatusEnum::Disconnected:
        return Device.IsAttached(false) && attach();
    case DeviceStatusEnum::Attached:
        if (!Device.IsAttached(true))
            HandOver(&ConnectionWindow::RemovedHandler);
        return false;
    case DeviceStatusEnum::Online:
    case DeviceStatusEnum::DriverError:
        break;
    }
    return false;
}

void ConnectionManager::HandOver(void (ConnectionWindow::*handler)())
{
    {
        std::lock_guard lock(State->Mutex);
        // The handler may use the device (the connection step does): it holds it while the watcher waits.
        State->Pending = [this, handler] {
            Device.Holder.TakeOver();
            (Window.*handler)();
        };
    }
    State->Changed.notify_all();
    Window.PostToUI([state = State] { state->Serve(); });
    std::unique_lock lock(State->Mutex);
    State->Changed.wait(lock, [this] { return !State->Pending && !State->Serving; });
    Device.Holder.TakeOver();
}
