#include "device/Nmea.h"
#include "device/VigilnavPelkor.h"

#include <QElapsedTimer>

#include <cmath>

namespace {

// The device's serial port to its receiver runs from this clock, divided by divisor + 1.
constexpr double Pic32PortClock = 6'000'000.0;
constexpr double PortClock = 12'000'000.0;
constexpr int32_t CommandBaud = 9600;
// Changing the port's speed discards what has not yet left it: the command that starts
// pass-through gets this long to go out first.
constexpr uint32_t CommandLeavesLine = 20;

} // namespace

std::optional<uint16_t> TVigilPelkor::ReadPelkorDivisor(char command)
{
    AddPelkorCommand(command);
    if (!SendCommand() || ReceiveData(2) < 2)
        return std::nullopt;
    const uint16_t divisor = uint16_t(InBuffer[0] | InBuffer[1] << 8);
    // The status byte is read for its error flags; it does not change the answer.
    GetPelkorAckNack(true, true, true, 0);
    return divisor;
}

bool TVigilPelkor::EnableGPS(bool ClearBuffer)
{
    if (!IsGPSTalkCapable)
        return false;
    if (IsPelkor) {
        const std::optional<uint16_t> divisor = ReadPelkorDivisor('k');
        if (!divisor)
            return false;
        const double clock = IsPic32 ? Pic32PortClock : PortClock;
        GPSbaud = int32_t(GoodBaud(uint32_t(std::lround(clock / (double(*divisor) + 1.0)))));
        AddPelkorCommand('b');
        SendCommand();
        SettleMs(CommandLeavesLine);
        SetBaud(GPSbaud);
        WaitMs(100);
        if (ClearBuffer) {
            do
                ClearReceiveBuffer();
            while (CharsInReceiveBuffer() > 0 && !StopRequested());
        }
        return true;
    }
    if (IsVigilnav) {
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
    if (IsPelkor) {
        SetBaud(300);
        SettleMs(300);
        SetBaud(CommandBaud);
        AddPelkorCommand('a');
        SendCommand();
        if (!ClearRxBuffer(1))
            return false;
        ClearPelkorNack();
        return true;
    }
    if (IsVigilnav) {
        SetBaud(CommandBaud);
        SettleMs(100);
        SetBaud(300);
        SettleMs(300);
        SetBaud(CommandBaud);
        AddVigilnavCommand('A');
        SendVigilnavCommand();
        const bool answered = GetVigilnavAnswer(1) == 1;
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
        const int64_t left = budgetMs - since.elapsed();
        if (left <= 0)
            return std::nullopt;
        if (Port->ReadAvailable(1, uint32_t(left)) >= 1)
            return Port->RX_Buffer[0];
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
    return !asked || DisableGPS();
}
