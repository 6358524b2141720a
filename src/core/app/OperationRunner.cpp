#include "app/OperationRunner.h"

#include "app/UnexpectedError.h"

OperationRunner::OperationRunner(OperationHost& operationHost, ReportSink& reportSink,
                                 std::atomic<bool>& cancelFlag)
    : host(operationHost)
    , sink(reportSink)
    , cancelled(cancelFlag)
{
}

OperationRunner::~OperationRunner()
{
    if (worker.joinable())
        worker.join();
}

bool OperationRunner::RunDeviceOp(std::function<void()> work)
{
    if (busy)
        return false;
    busy = true;
    cancelled = false;
    host.DisableButtons();
    // The previous worker has posted its end action already (busy was false), so it is at most
    // returning from its thread function.
    if (worker.joinable())
        worker.join();
    worker = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            sink.Log(UnexpectedErrorLine(std::current_exception()));
        }
        host.PostToUI([this] {
            busy = false;
            host.EnableButtons();
            host.OperationEnded();
        });
    });
    return true;
}
