/*
 * Switches a device between its command mode and a pass-through to its GNSS receiver, and sends
 * and reads NMEA sentences over that link. EnableGPS must succeed before SendGPS and ReceiveGPS
 * reach the receiver, and DisableGPS returns to command mode. Pelkor and Vigilnav units enter and
 * leave pass-through by different commands. ReceiveGPS feeds incoming bytes one at a time to an
 * NmeaMatcher under one shared time budget.
 */
#include "device/Nmea.h"
#include "device/VigilnavPelkor.h"

#include <QElapsedTimer>

namespace {

// The clock of the device's port to its receiver.
constexpr double Pic32PortClock = 6'000'000.0;
// The Pelkor pass-through is given 6 MHz on PIC32 units and 12 MHz otherwise.
constexpr double PortClock = 12'000'000.0;
constexpr int32_t CommandBaud = 9600;

} // namespace

bool TVigilPelkor::EnableGPS(bool ClearBuffer)
{
    if (!IsGPSTalkCapable)
        return false;
    if (IsPelkor) {
        // An empty result means pass-through could not be entered; on success it holds the
        // receiver's baud rate.
        const std::optional<int32_t> baud = PelkorPassThrough('k', IsPic32 ? Pic32PortClock : PortClock);
        if (!baud)
            return false;
        GPSbaud = *baud;
        WaitMs(100);
        // Clears repeatedly until no more bytes are waiting; a stop request ends the loop early.
        if (ClearBuffer) {
            do
                ClearReceiveBuffer();
            while (CharsInReceiveBuffer() > 0 && !StopRequested());
        }
        return true;
    }
    if (IsVigilnav) {
        // After the 'D' command, a Vigilnav receiver link always runs at 9600 bit/s.
        GPSbaud = CommandBaud;
        AddVigilnavCommand('D');
        SendVigilnavCommand();
        WaitMs(100);
        SetBaud(CommandBaud);
        WaitMs(100);
        ClearReceiveBuffer();
        return true;
    }
    return false;
}

bool TVigilPelkor::DisableGPS()
{
    if (!IsGPSTalkCapable)
        return false;
    // The way back runs to its end even after a cancellation: the device must not be left talking
    // to its receiver.
    const RecoveryScope recovery(*this);
    if (IsPelkor)
        return EndPelkorPassThrough(CommandBaud);
    if (IsVigilnav) {
        SetBaud(CommandBaud);
        SettleMs(100);
        SetBaud(300);
        SettleMs(300);
        SetBaud(CommandBaud);
        AddVigilnavCommand('A');
        SendVigilnavCommand();
        const bool answered = GetVigilnavAnswer(1) == 1;
        // Bit 0x04 of the answer is ignored; any other set bit counts as failure.
        return answered && (InBuffer[0] & ~0x04) == 0;
    }
    return false;
}

bool TVigilPelkor::SendString(const QByteArray& Data)
{
    return SendBuffer(reinterpret_cast<const uint8_t*>(Data.constData()), uint32_t(Data.size()));
}

bool TVigilPelkor::SendGPS(const QByteArray& S)
{
    return SendString(NmeaSentence(S));
}

std::optional<uint8_t> TVigilPelkor::NextByteWithin(const QElapsedTimer& since, int32_t budgetMs)
{
    while (!StopRequested()) {
        // The budget counts from since, so successive calls share one deadline, and each read
        // waits at most the time left.
        const int64_t left = budgetMs - since.elapsed();
        if (left <= 0)
            return std::nullopt;
        if (Port->ReadAvailable(1, uint32_t(left)) >= 1)
            return Port->RX_Buffer[0];
        // A closed port ends the wait at once rather than running out the budget.
        if (!Port->PortOpen)
            return std::nullopt;
    }
    return std::nullopt;
}

int32_t TVigilPelkor::CharsInReceiveBuffer()
{
    return int32_t(Port->RxQue());
}

bool TVigilPelkor::ReceiveGPS(const QByteArray& Lookfor, QByteArray& Response, int32_t Maxwait, bool Glonass)
{
    Response.clear();
    NmeaMatcher matcher(Lookfor, Glonass);
    QElapsedTimer watch;
    watch.start();
    // Ends when the matcher gives a verdict, the budget runs out, the port closes or a stop is
    // requested; Response then holds whatever was collected.
    while (const std::optional<uint8_t> byte = NextByteWithin(watch, Maxwait)) {
        if (const std::optional<bool> verdict = matcher.Feed(*byte)) {
            Response = matcher.Response();
            return *verdict;
        }
    }
    Response = matcher.Response();
    return false;
}

QByteArray TVigilPelkor::GetNMEA(const QByteArray& NMEA_Str, int Msg)
{
    return NmeaField(NMEA_Str, Msg);
}

bool TVigilPelkor::LeaveGpsIf(bool asked)
{
    // Leaves pass-through only when asked to; otherwise it reports success.
    return !asked || DisableGPS();
}
