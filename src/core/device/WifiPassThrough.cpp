#include "device/VigilnavPelkor.h"

#include <QElapsedTimer>

#include <cmath>

bool TVigilPelkor::EnableWifi()
{
    if (!IsPelkor || !IsWIFI || !IsPic32)
        return false;
    const std::optional<uint16_t> divisor = ReadPelkorDivisor('q');
    if (!divisor)
        return false;
    WIFIbaud = int32_t(GoodBaud(uint32_t(std::lround(12'000'000.0 / (double(*divisor) + 1.0)))));
    AddPelkorCommand('b');
    SendCommand();
    // A speed change discards what has not yet left the port.
    SettleMs(20);
    SetBaud(WIFIbaud);
    WaitMs(50);
    SendATcommand(QByteArrayLiteral("AT"));
    WaitMs(100);
    ClearReceiveBuffer();
    return true;
}

bool TVigilPelkor::DisableWIFI()
{
    if (!IsPelkor || !IsWIFI)
        return false;
    SetBaud(300);
    SettleMs(300);
    SetBaud(WIFIbaud);
    AddPelkorCommand('a');
    SendCommand();
    if (!ClearRxBuffer(1))
        return false;
    ClearPelkorNack();
    return true;
}

bool TVigilPelkor::SendATcommand(const QByteArray& S, bool WaitForOK, int32_t timeout)
{
    ClearReceiveBuffer();
    const bool written = SendString(S + "\r\n");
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
    while (const std::optional<uint8_t> byte = NextByteWithin(watch, timeout)) {
        collected.append(char(*byte));
        if (collected.endsWith("\r\n")) {
            const QByteArray line = collected.mid(lineStart, collected.size() - lineStart - 2);
            lineStart = collected.size();
            ShowMemo(QString::fromLatin1(line));
            if (line.startsWith(LookFor)) {
                AT_Result = line;
                return true;
            }
        }
    }
    return false;
}
