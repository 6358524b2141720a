#pragma once

#include "flash/FlashBlocks.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// A copy of a device kept by its owner before an update: a short text header that names the
// device, its flash geometry and the time it was taken, followed by the used flash areas and the
// EEPROM image. The header says where each stored flash range belongs, so the file explains
// itself without the program.
struct DeviceBackup {
    QString UnitName;
    QString UnitVersion;
    QString MemoryType;
    quint64 Serial = 0;
    uint32_t PageSize = 0;
    uint32_t Pages = 0;
    uint32_t FlashSize = 0;
    QDateTime Taken;
    // Where each stored range lies in the flash; offset is its place in Flash.
    std::vector<FlashBlock> FlashRanges;
    QByteArray Flash;
    QByteArray Eeprom;
};

QByteArray EncodeDeviceBackup(const DeviceBackup& backup);
// False with a Swedish message when data is not a complete backup of this format.
bool DecodeDeviceBackup(const QByteArray& data, DeviceBackup& backup, QString& error);
