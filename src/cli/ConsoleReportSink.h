#pragma once

#include "seams/ReportSink.h"

#include <cstdio>
#include <mutex>

// Reporting for the command line: every log line with the text the window would show (on stdout,
// or on stderr while stdout carries a JSON document), the status text and progress on stderr.
// Progress is a bar redrawn in place when stderr is a terminal and is left out otherwise, so
// redirected output stays readable. Dialogs (UI) run at once on the calling thread.
class ConsoleReportSink : public ReportSink {
public:
    // Log lines go to out, everything else to err; progressBar says whether the bar is drawn (on a
    // terminal), and every log line starts with linePrefix (a "# " keeps them out of the way of a
    // settings file).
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
