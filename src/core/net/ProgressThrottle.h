#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Lets through the first report, the last one (done reached a known total) and at most one per
// interval in between, so a fast transfer does not flood the user interface.
class ProgressThrottle {
public:
    explicit ProgressThrottle(qint64 intervalMs)
        : FIntervalMs(intervalMs)
    {
    }

    bool ShouldReport(qint64 done, qint64 total)
    {
        if (done == FLastDone && total == FLastTotal)
            return false;
        const bool finished = total > 0 && done >= total;
        if (FTimer.isValid() && !finished && FTimer.elapsed() < FIntervalMs)
            return false;
        FTimer.start();
        FLastDone = done;
        FLastTotal = total;
        return true;
    }

private:
    qint64 FIntervalMs;
    QElapsedTimer FTimer;
    qint64 FLastDone = -1;
    qint64 FLastTotal = -1;
};
