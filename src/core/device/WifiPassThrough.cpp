/*
 * Starts and ends a pass-through link to the device's WiFi module and exchanges AT commands over
 * it. EnableWifi opens the link, keeps the baud it returns in WIFIbaud for DisableWIFI, and sends
 * a first "AT" before discarding whatever comes back. SendATcommand clears the receive buffer,
 * writes one CRLF-terminated command and, when asked, waits in GetATResponse for a line beginning
 * with the expected text.
 */
#include "device/VigilnavPelkor.h"

#include <QElapsedTimer>

namespace {

// The clock of the device's port to its WiFi module.
constexpr double WifiPortClock = 12'000'000.0;

} // namespace

bool TVigilPelkor::EnableWifi()
{
    // Enabling also requires IsPic32, but disabling does not.
    if (!IsPelkor || !IsWIFI || !IsPic32)
        return false;
    const std::optional<int32_t> baud = PelkorPassThrough('q', WifiPortClock);
    if (!baud)
        return false;
    // Kept so DisableWIFI can hand the same baud to EndPelkorPassThrough.
    WIFIbaud = *baud;
    WaitMs(50);
    SendATcommand(QByteArrayLiteral("AT"));
    WaitMs(100);
    // The reply to this first "AT" is never read, so it is discarded here.
    ClearReceiveBuffer();
    return true;
}

bool TVigilPelkor::DisableWIFI()
{
    if (!IsPelkor || !IsWIFI)
        return false;
    return EndPelkorPassThrough(WIFIbaud);
}

bool TVigilPelkor::SendATcommand(const QByteArray& S, bool WaitForOK, int32_t timeout)
{
    // Clearing first keeps stale bytes from being taken as this command's reply.
    ClearReceiveBuffer();
    const bool written = SendString(S + "\r\n");
    // When waiting, the result of the write is ignored; only an arriving OK line counts.
    if (WaitForOK)
        return GetATResponse(QByteArrayLiteral("OK"), timeout);
    return written;
}

bool TVigilPelkor::GetATResponse(const QByteArray& LookFor, int32_t timeout)
{
    AT_Result.clear();
    QByteArray collected;
    qsizetype lineStart = 0;
    QElapsedTimer watch;
    watch.start();
    // The loop ends when NextByteWithin yields nothing, and then the function returns false with
    // AT_Result empty.
    while (const std::optional<uint8_t> byte = NextByteWithin(watch, timeout)) {
        collected.append(char(*byte));
        if (collected.endsWith("\r\n")) {
            // Each CRLF ends a line, so "AT\r\nOK\r\n" gives "AT" and then "OK", both shown in the
            // memo.
            const QByteArray line = collected.mid(lineStart, collected.size() - lineStart - 2);
            lineStart = collected.size();
            ShowMemo(QString::fromLatin1(line));
            // This is a prefix match, so with LookFor "OK" a line "OKAY" also matches.
            if (line.startsWith(LookFor)) {
                AT_Result = line;
                return true;
            }
        }
    }
    return false;
}
