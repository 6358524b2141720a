#include "app/ConnectionManager.h"

#include "app/UnexpectedError.h"
#include "device/VigilnavPelkor.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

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
{
    Thread = std::thread([this] { Run(); });
}

ConnectionManager::~ConnectionManager()
{
    Stop();
}

void ConnectionManager::Stop()
{
    {
        std::lock_guard lock(State->Mutex);
        State->Terminate = true;
    }
    State->Changed.notify_all();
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
    std::unique_lock lock(State->Mutex);
    while (!State->Terminate) {
        lock.unlock();
        Pass();
        lock.lock();
        State->Changed.wait_for(lock, std::chrono::milliseconds(PassIntervalMs), [this] { return State->Terminate; });
    }
    State->Finished = true;
    lock.unlock();
    State->Changed.notify_all();
}

void ConnectionManager::Pass()
{
    const auto attach = [this] {
        HandOver(&ConnectionWindow::SearchingHandler);
        const bool found = Device.Connect(true, true, true, true);
        HandOver(found ? &ConnectionWindow::Connected : &ConnectionWindow::NotConnected);
    };
    switch (Window.DeviceStatus()) {
    case DeviceStatusEnum::Unknown:
        attach();
        break;
    case DeviceStatusEnum::Disconnected:
        if (Device.IsAttached(false))
            attach();
        break;
    case DeviceStatusEnum::Attached:
        if (!Device.IsAttached(true))
            HandOver(&ConnectionWindow::RemovedHandler);
        break;
    case DeviceStatusEnum::Online:
    case DeviceStatusEnum::DriverError:
        break;
    }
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
