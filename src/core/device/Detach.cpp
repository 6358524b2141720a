/*
 * Detaches from the device. A Pelkor gets 'b'. An FTDI-attached Vigilnav is first returned to
 * init_bps, and is then sent 'D'. Afterwards the port is closed and its name is kept in
 * LastPortname.
 */
#include "device/VigilnavPelkor.h"

namespace {
constexpr uint8_t DivisorFor9600 = 0x33;
constexpr uint8_t DivisorFor4800 = 0x67;
} // namespace

bool TVigilPelkor::RestoreOldVigilnavSpeed()
{
    // Any init_bps other than 4800 gets the 9600 divisor.
    SendVigilnavDivisor(init_bps == 4800 ? DivisorFor4800 : DivisorFor9600);
    SettleMs(200);
    Port->Baudrate(init_bps);
    SettleMs(200);
    ClearReceiveBuffer();
    D18 identity;
    // The device counts as restored only when its version and hardware still match the attach.
    // Otherwise the port is closed and the device is marked detached.
    if (ReadVigilnavIdentity(identity) && identity.VerLo == Vigilnav_Type.VerLo && identity.VerHi == Vigilnav_Type.VerHi
        && identity.HardWare == Vigilnav_Type.HardWare)
        return true;
    Portname.clear();
    Port->ClosePort();
    IsConnected = false;
    return false;
}

bool TVigilPelkor::Disconnect()
{
    if (!IsConnected)
        return true;
    // The detach returns the device to its normal operation, also after a cancellation: its
    // bytes must have left the line before the speed changes back.
    const RecoveryScope recovery(*this);
    if (IsPelkor) {
        AddPelkorCommand('b');
        SendCommand();
        SettleMs(100);
    }
    if (IsVigilnav) {
        SettleMs(100);
        if (Port->ftdi && !RestoreOldVigilnavSpeed())
            return false;
        AddVigilnavCommand('D');
        if (!SendVigilnavCommand()) {
            IsConnected = false;
            Port->ClosePort();
            return false;
        }
        SettleMs(500);
    }
    // Only an identified device leaves its port name behind.
    LastPortname = IsPelkor || IsVigilnav ? Portname : QString();
    Portname.clear();
    IsConnected = false;
    if (!Port->ClosePort())
        return false;
    if (IsVigilnav)
        SettleMs(250);
    return true;
}
