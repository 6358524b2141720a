#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Lets the test thread play the user-interface thread: it runs what other threads post, one
// action at a time and in order, as an event loop would.
class UiLoop {
public:
    void Post(std::function<void()> action)
    {
        const std::lock_guard guard(lock);
        queue.push_back(std::move(action));
        wake.notify_one();
    }

    // Runs posted actions until done() holds; false when that takes more than a generous bound.
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            std::unique_lock guard(lock);
            if (!wake.wait_until(guard, deadline, [this] { return !queue.empty(); }))
                return false;
            auto action = std::move(queue.front());
            queue.pop_front();
            guard.unlock();
            action();
        }
        return true;
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
};
