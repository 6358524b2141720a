/*
 * Lets a worker run a procedure on the user-interface thread and serve device work handed back
 * while it waits. Each Run pushes its own Wait onto a chain headed by waiting, and HandBack
 * appends to whichever Wait is innermost, under the same lock.
 */
#include "app/UiHandOver.h"

#include <deque>
#include <exception>
#include <memory>

struct UiHandOver::Wait {
    std::deque<std::function<void()>> work;
    bool finished = false;
    std::exception_ptr error;
    Wait* outer = nullptr;
};

void UiHandOver::Run(const std::function<void()>& procedure, const Post& post)
{
    // A shared_ptr lets the posted lambda hold the Wait itself; procedure is captured by
    // reference, which holds only because Run cannot return before finished is set.
    const auto wait = std::make_shared<Wait>();
    {
        const std::lock_guard guard(lock);
        wait->outer = waiting;
        waiting = wait.get();
    }
    post([this, wait, &procedure] {
        std::exception_ptr error;
        try {
            procedure();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard guard(lock);
        wait->error = error;
        wait->finished = true;
        wake.notify_all();
    });

    std::exception_ptr jobError;
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [&] { return wait->finished || !wait->work.empty(); });
        // The loop ends only once finished is set and the queue is empty, so work queued before
        // the procedure ended still runs.
        if (wait->work.empty())
            break;
        const std::function<void()> job = std::move(wait->work.front());
        wait->work.pop_front();
        // Unlocked while the job runs, so HandBack and the procedure's completion can take the
        // lock; a job that calls Run nests its own Wait.
        guard.unlock();
        try {
            job();
        } catch (...) {
            // The dialog goes on; the operation learns of it once the dialog has closed.
            if (!jobError)
                jobError = std::current_exception();
        }
        guard.lock();
    }
    // Pops this Wait so later HandBack calls reach the enclosing Run, or none.
    waiting = wait->outer;
    guard.unlock();
    if (wait->error)
        std::rethrow_exception(wait->error);
    if (jobError)
        std::rethrow_exception(jobError);
}

bool UiHandOver::HandBack(std::function<void()> work)
{
    const std::lock_guard guard(lock);
    if (waiting == nullptr)
        return false;
    waiting->work.push_back(std::move(work));
    wake.notify_all();
    return true;
}
