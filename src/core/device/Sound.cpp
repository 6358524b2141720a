/*
 * Has a connected Pelkor play a sound with "*m" and reports its acknowledgement.
 */
#include "device/VigilnavPelkor.h"

bool TVigilPelkor::PlaySound(uint8_t sound)
{
    if (!IsConnected)
        return false;
    AddPelkorCommand('m');
    AddPelkorChar(sound);
    return SendCommand() && GetPelkorAckNack(true, false, true, 0);
}
