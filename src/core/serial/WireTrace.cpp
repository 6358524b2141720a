/*
 * Writes each traced chunk as one flushed line, under a mutex, and hides masked bytes. Each
 * direction keeps its own mask. NextHidden counts every byte that passes through Line and clears
 * the mask once its last run is behind, so a mask set by MaskSent or MaskReceived applies to the
 * bytes that follow in that direction.
 */
#include "serial/WireTrace.h"

#include <algorithm>
#include <utility>

WireTrace::WireTrace(const QString& path)
    : File(path)
{
    // The file is narrowed to owner-only permissions only when the open succeeded; after a failed
    // open, Write does nothing.
    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Clock.start();
}

void WireTrace::Sent(const uint8_t* bytes, size_t count)
{
    Write(true, bytes, count, SentMask);
}

void WireTrace::Received(const uint8_t* bytes, size_t count)
{
    Write(false, bytes, count, ReceivedMask);
}

void WireTrace::MaskSent(std::vector<Hidden> runs)
{
    const std::lock_guard guard(Lock);
    SentMask = {std::move(runs), 0};
}

void WireTrace::MaskReceived(std::vector<Hidden> runs)
{
    const std::lock_guard guard(Lock);
    ReceivedMask = {std::move(runs), 0};
}

namespace {

// Whether the next byte is hidden; the mask is used up as its runs pass.
bool NextHidden(WireTrace::Mask& mask)
{
    if (mask.Runs.empty())
        return false;
    // Example: with runs {Start 2, Count 3}, the third, fourth and fifth bytes after the mask was
    // set are hidden; after the fifth byte, Passed reaches end 5 and the mask is cleared.
    const size_t at = mask.Passed++;
    bool hidden = false;
    size_t end = 0;
    for (const WireTrace::Hidden& run : mask.Runs) {
        hidden = hidden || (at >= run.Start && at - run.Start < run.Count);
        end = std::max(end, run.Start + run.Count);
    }
    if (mask.Passed >= end)
        mask = {};
    return hidden;
}

} // namespace

QString WireTrace::Line(double seconds, bool sent, const uint8_t* bytes, size_t count, Mask& mask)
{
    QString hex;
    QString text;
    for (size_t i = 0; i < count; ++i) {
        const bool hidden = NextHidden(mask);
        if (!hex.isEmpty())
            hex += QLatin1Char(' ');
        if (hidden) {
            hex += QStringLiteral("**");
            text += QLatin1Char('*');
            continue;
        }
        // A shown byte becomes two upper-case hex digits; only printable ASCII 0x20 to 0x7E
        // appears as itself in the text column, and any other byte appears as '.'.
        hex += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? QLatin1Char(char(bytes[i])) : QLatin1Char('.');
    }
    return QStringLiteral("%1 %2 %3 | %4")
        .arg(seconds, 12, 'f', 6)
        .arg(sent ? QStringLiteral("ut") : QStringLiteral("in"), hex, text);
}

void WireTrace::Write(bool sent, const uint8_t* bytes, size_t count, Mask& mask)
{
    // An empty chunk writes no line and leaves the mask untouched.
    if (count == 0)
        return;
    const std::lock_guard guard(Lock);
    if (!File.isOpen())
        return;
    File.write((Line(double(Clock.nsecsElapsed()) / 1e9, sent, bytes, count, mask) + QLatin1Char('\n')).toUtf8());
    File.flush();
}
