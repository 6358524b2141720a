/*
 * Reads a Pelkor's 256-byte boot-loader record with "*i" and gives the serial number from it, or
 * the Vigilnav identity's CheckNum; other devices, or a failed read, give
 * DeviceSerial::UnknownNumber.
 */
#include "device/VigilnavPelkor.h"

#include "common/DeviceSerial.h"

#include <cstring>

namespace {
constexpr int32_t BootLoaderRecordBytes = sizeof(BL);
} // namespace

bool TVigilPelkor::LoadPelkorProgramFlashData()
{
    AddPelkorCommand('i');
    if (!SendCommand() || ReceiveData(BootLoaderRecordBytes + 1) != BootLoaderRecordBytes + 1)
        return false;
    // The byte after the record is the device's status, checked for an acknowledgement.
    if (!GetPelkorAckNack(true, false, false, InBuffer[BootLoaderRecordBytes]))
        return false;
    std::memcpy(&Pelkor300, &InBuffer[0], sizeof Pelkor300);
    return true;
}

uint64_t TVigilPelkor::GetSerial()
{
    if (IsPelkor)
        return LoadPelkorProgramFlashData() ? Pelkor300.h : DeviceSerial::UnknownNumber;
    if (IsVigilnav)
        return Vigilnav_Type.CheckNum;
    return DeviceSerial::UnknownNumber;
}
