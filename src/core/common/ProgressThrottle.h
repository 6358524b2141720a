#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Lets a progress report through when it marks the start (done 0 or less) or the end (done reaches
// a known total), and otherwise at most one per interval, so a block loop or a fast transfer does
// not flood the user interface with updates. The interval counts from construction and from the
// last report let through.
class ProgressThrottle {
public:
    explicit ProgressThrottle(qint64 intervalMs)
        : FIntervalMs(intervalMs)
    {
        FSinceReport.start();
    }

    bool ShouldReport(qint64 done, qint64 total)
    {
        const bool boundary = done <= 0 || (total > 0 && done >= total);
        if (!boundary && FSinceReport.elapsed() < FIntervalMs)
            return false;
        FSinceReport.restart();
        return true;
    }

    qint64 SinceLastReportMs() const { return FSinceReport.elapsed(); }

private:
    qint64 FIntervalMs;
    QElapsedTimer FSinceReport;
};
