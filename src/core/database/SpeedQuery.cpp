/*
 * Asks a Pelkor unit for the speed limit of a speed type: sends command 'n' with the 16-bit type,
 * expects a fixed-length answer whose last byte is the ack, and decodes the bytes before it into
 * PelkorSpeedType.
 */
#include "device/VigilnavPelkor.h"

bool TVigilPelkor::SpeedTypeToSpeedLimit(uint16_t SpeedType)
{
    if (!IsPelkor)
        return false;
    AddPelkorCommand('n');
    AddPelkor16int(SpeedType);
    if (!SendCommand())
        return false;
    if (ReceiveData(SpeedQueryAnswerLength) != static_cast<int32_t>(SpeedQueryAnswerLength))
        return false;
    if (!GetPelkorAckNack(true, false, false, InBuffer[SpeedQueryAnswerLength - 1]))
        return false;
    PelkorSpeedType = DecodeSpeedTypeAnswer(std::span<const uint8_t, SpeedQueryAnswerLength - 1>(
        InBuffer.data(), SpeedQueryAnswerLength - 1));
    return true;
}
