#pragma once

#include "seams/ReportSink.h"

#include <cstdio>
#include <mutex>

// Reporting for the command line: every log line on stdout with the text the window would show,
// the status text and progress on stderr. Progress is a bar redrawn in place when stderr is a
// terminal and is left out otherwise, so redirected output stays readable. Dialogs (UI) run at
// once on the calling thread.
class ConsoleReportSink : public ReportSink {
public:
    ConsoleReportSink();
    // For redirected streams; progressBar says whether the bar is drawn, and every log line starts
    // with linePrefix (a "# " keeps them out of the way of a settings file).
    ConsoleReportSink(std::FILE* out, std::FILE* err, bool progressBar, QString linePrefix = {});

    void Log(const QString& line) override;
    void LogClear() override;
    void SetLabel(const QString& text) override;
    void SetBar(qint64 value, qint64 max) override;
    void UI(const std::function<void()>& procedure) override;

private:
    void EraseBar();

    std::FILE* out;
    std::FILE* err;
    bool progressBar;
    QString prefix;
    std::mutex lock;
    QByteArray shownBar;
};
