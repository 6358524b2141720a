#pragma once

#include "seams/ReportSink.h"

#include <atomic>
#include <functional>
#include <thread>

// What the runner needs from the front end that owns the buttons and the user-interface thread.
class OperationHost {
public:
    virtual ~OperationHost() = default;

    // Both are called on the user-interface thread only.
    virtual void DisableButtons() = 0;
    virtual void EnableButtons() = 0;
    // Called on the user-interface thread when an operation has ended, after EnableButtons: the
    // front end clears what the operation left showing (its progress, its busy state).
    virtual void OperationEnded() {}
    // Runs action on the user-interface thread without waiting, after every action and report
    // posted before it (the report sink's posts share the same queue).
    virtual void PostToUI(std::function<void()> action) = 0;
};

// Runs one device operation at a time on a worker thread. An exception escaping the work becomes
// one log line; the end of the operation is posted behind every report of the work, so the
// buttons come back only after all of its messages are shown.
class OperationRunner {
public:
    OperationRunner(OperationHost& host, ReportSink& sink, std::atomic<bool>& cancelled);
    // Waits for the worker thread; the owner first lets the operation end (FOpBusy false).
    ~OperationRunner();
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    // User-interface thread only. Returns false, doing nothing, while an operation is running.
    bool RunDeviceOp(std::function<void()> work);
    // True from the start of an operation until its end action has run on the user-interface
    // thread. Read and written on that thread only.
    bool FOpBusy() const { return busy; }

private:
    OperationHost& host;
    ReportSink& sink;
    std::atomic<bool>& cancelled;
    bool busy = false;
    std::thread worker;
};
