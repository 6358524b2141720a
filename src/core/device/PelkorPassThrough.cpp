#include "device/VigilnavPelkor.h"

#include <cmath>

namespace {

// Changing the port's speed discards what has not yet left it: the command that starts
// pass-through gets this long to go out first.
constexpr uint32_t CommandLeavesLine = 20;

} // namespace

std::optional<int32_t> TVigilPelkor::PelkorPassThrough(char divisorCommand, double portClock)
{
    AddPelkorCommand(divisorCommand);
    if (!SendCommand() || ReceiveData(2) < 2)
        return std::nullopt;
    const uint16_t divisor = uint16_t(InBuffer[0] | InBuffer[1] << 8);
    // The status byte is read for its error flags; it does not change the answer.
    GetPelkorAckNack(true, true, true, 0);
    // The port runs from its clock divided by divisor + 1.
    const auto baud = int32_t(GoodBaud(uint32_t(std::lround(portClock / (double(divisor) + 1.0)))));
    AddPelkorCommand('b');
    SendCommand();
    SettleMs(CommandLeavesLine);
    SetBaud(baud);
    return baud;
}

bool TVigilPelkor::EndPelkorPassThrough(int32_t baud)
{
    SetBaud(300);
    SettleMs(300);
    SetBaud(baud);
    AddPelkorCommand('a');
    SendCommand();
    if (!ClearRxBuffer(1))
        return false;
    ClearPelkorNack();
    return true;
}
