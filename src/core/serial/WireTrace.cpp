#include "serial/WireTrace.h"

#include "config/PrivateFiles.h"

WireTrace::WireTrace(const QString& path)
    : File(path)
{
    QString error;
    PrivateFiles::OpenOwnerOnly(File, QIODevice::Truncate | QIODevice::Text, error);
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

void WireTrace::MaskSent(size_t skip, size_t count)
{
    const std::lock_guard guard(Lock);
    SentMask = {skip, count};
}

void WireTrace::MaskReceived(size_t skip, size_t count)
{
    const std::lock_guard guard(Lock);
    ReceivedMask = {skip, count};
}

QString WireTrace::Line(double seconds, bool sent, const uint8_t* bytes, size_t count, Mask& mask)
{
    QString hex;
    QString text;
    for (size_t i = 0; i < count; ++i) {
        bool hidden = false;
        if (mask.Skip > 0) {
            --mask.Skip;
        } else if (mask.Count > 0) {
            --mask.Count;
            hidden = true;
        }
        if (!hex.isEmpty())
            hex += QLatin1Char(' ');
        if (hidden) {
            hex += QStringLiteral("**");
            text += QLatin1Char('*');
            continue;
        }
        hex += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? QLatin1Char(char(bytes[i])) : QLatin1Char('.');
    }
    return QStringLiteral("%1 %2 %3 | %4")
        .arg(seconds, 12, 'f', 6)
        .arg(sent ? QStringLiteral("ut") : QStringLiteral("in"), hex, text);
}

void WireTrace::Write(bool sent, const uint8_t* bytes, size_t count, Mask& mask)
{
    if (count == 0)
        return;
    const std::lock_guard guard(Lock);
    if (!File.isOpen())
        return;
    File.write((Line(double(Clock.nsecsElapsed()) / 1e9, sent, bytes, count, mask) + QLatin1Char('\n')).toUtf8());
    File.flush();
}
