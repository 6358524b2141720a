#include "app/UiThreadQueue.h"

#include <exception>

void UiThreadQueue::Post(std::function<void()> action)
{
    {
        const std::lock_guard lock(FLock);
        FWaiting.push_back(std::move(action));
    }
    // One event per action: actions keep their place among everything else posted to that thread.
    QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
}

void UiThreadQueue::RunAndWait(const std::function<void()>& procedure)
{
    bool ended = false;
    std::exception_ptr error;
    Post([&] {
        try {
            procedure();
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(FLock);
            ended = true;
        }
        FRan.notify_all();
    });
    std::unique_lock lock(FLock);
    FRan.wait(lock, [&] { return ended; });
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void UiThreadQueue::RunNext()
{
    std::function<void()> action;
    {
        const std::lock_guard lock(FLock);
        if (FWaiting.empty())
            return;
        action = std::move(FWaiting.front());
        FWaiting.pop_front();
    }
    action();
}
