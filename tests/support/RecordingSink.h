#pragma once

#include "seams/ReportSink.h"

#include <QStringList>

#include <utility>
#include <vector>

// The report channel as the tests see it: log lines and progress values kept in order; dialogs run
// at once on the calling thread.
class RecordingSink : public ReportSink {
public:
    QStringList lines;
    std::vector<std::pair<qint64, qint64>> bars;

    void Log(const QString& line) override { lines << line; }
    void LogClear() override { lines.clear(); }
    void SetLabel(const QString&) override {}
    void SetBar(qint64 value, qint64 max) override { bars.emplace_back(value, max); }
    void UI(const std::function<void()>& procedure) override
    {
        if (procedure)
            procedure();
    }
};
