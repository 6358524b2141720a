#include "app/UiThreadQueue.h"

void UiThreadQueue::Post(std::function<void()> action)
{
    {
        const std::lock_guard lock(FLock);
        FWaiting.push_back(std::move(action));
    }
    // One event per action: actions keep their place among everything else posted to that thread.
    QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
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
