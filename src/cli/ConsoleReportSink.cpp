/*
 * Writes the report stream to two stdio streams. One mutex serialises log lines, status labels and
 * the progress bar so that output from several threads does not interleave. The bar is kept on the
 * error stream's current line by carriage returns. Before any other line is written, to either
 * stream, the bar is erased through shownBar, so no text lands after a half-drawn bar.
 */
#include "ConsoleReportSink.h"

#include "common/PlainText.h"


#include <algorithm>
#include <utility>

namespace {

constexpr int BarCells = 40;

QByteArray DrawBar(qint64 value, qint64 max)
{
    // For value 30 and max 120 the fraction is 0.25: 10 of 40 cells are filled and the bar reads
    // "25.0 %". A max of zero or below draws an empty bar.
    const double fraction = max > 0 ? std::clamp(static_cast<double>(value) / static_cast<double>(max), 0.0, 1.0) : 0.0;
    const int filled = static_cast<int>(fraction * BarCells);
    return QByteArray("[") + QByteArray(filled, '#') + QByteArray(BarCells - filled, ' ') + "] "
        + QByteArray::number(fraction * 100.0, 'f', 1) + " %";
}

} // namespace

ConsoleReportSink::ConsoleReportSink(std::FILE* outStream, std::FILE* errStream, bool drawProgressBar, QString linePrefix)
    : out(outStream)
    , err(errStream)
    , progressBar(drawProgressBar)
    , prefix(std::move(linePrefix))
{
}

// Called only with lock held; it does not lock itself because std::mutex cannot be locked twice by
// one thread.
void ConsoleReportSink::EraseBar()
{
    if (shownBar.isEmpty())
        return;
    // The carriage return goes back to column 0, and the ANSI erase-in-line sequence clears what
    // the bar left there.
    std::fputs("\r\033[K", err);
    std::fflush(err);
    shownBar.clear();
}

void ConsoleReportSink::Log(const QString& line)
{
    const std::lock_guard guard(lock);
    // Erased even though log lines go to out: when both streams are one terminal, the line would
    // otherwise follow the bar.
    EraseBar();
    std::fprintf(out, "%s\n", (prefix + PlainText(line)).toUtf8().constData());
    std::fflush(out);
}

void ConsoleReportSink::LogClear()
{
    // A terminal's scroll-back is the user's; nothing is taken back from it.
}

void ConsoleReportSink::SetLabel(const QString& text)
{
    const std::lock_guard guard(lock);
    EraseBar();
    std::fprintf(err, "%s\n", PlainText(text).toUtf8().constData());
    std::fflush(err);
}

void ConsoleReportSink::SetBar(qint64 value, qint64 max)
{
    if (!progressBar)
        return;
    const std::lock_guard guard(lock);
    const QByteArray bar = DrawBar(value, max);
    // An unchanged bar is not redrawn; with 40 cells and a one-decimal percentage, many small
    // steps give the same text.
    if (bar == shownBar)
        return;
    std::fprintf(err, "\r%s", bar.constData());
    std::fflush(err);
    shownBar = bar;
}

void ConsoleReportSink::UI(const std::function<void()>& procedure)
{
    // Runs at once on the calling thread; an empty function is ignored.
    if (procedure)
        procedure();
}
