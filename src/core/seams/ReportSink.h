#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

// The one reporting channel every flow and the device object talk through. The Qt window, the
// command line and the tests each supply an implementation.
//
// Threading contract: every call may come from any thread. Log, LogClear, SetLabel, SetBar and the
// update brackets act at once on the user-interface thread and are posted (first in, first out,
// caller does not wait) from any other thread. UI runs P on the user-interface thread and waits
// until it has finished; an empty P does nothing.
//
// HandBack is for the dialogs P shows: device work the user asks for inside a dialog runs on the
// thread waiting in UI, never on the user-interface thread.
class ReportSink {
public:
    virtual ~ReportSink() = default;

    virtual void Log(const QString& line) = 0;
    virtual void LogClear() = 0;
    virtual void SetLabel(const QString& text) = 0;
    virtual void SetBar(qint64 value, qint64 max) = 0;
    virtual void UI(const std::function<void()>& procedure) = 0;

    // Called on the user-interface thread from inside a procedure UI runs: work runs on the thread
    // that waits in UI, and afterwards then runs on the user-interface thread, unless context has
    // been destroyed by then; the caller does not wait (its dialog shows a busy state meanwhile).
    // Sinks whose UI runs the procedure on the calling thread run both at once, as here.
    virtual void HandBack(QObject* /*context*/, const std::function<void()>& work, const std::function<void()>& then)
    {
        work();
        then();
    }

    // Batch a burst of log lines (no redraw until the matching end). Sinks that do not redraw
    // ignore them.
    virtual void LogBeginUpdate() {}
    virtual void LogEndUpdate() {}
};
