/*
 * Reads a device into a DeviceBackup. For a Pelkor whose flash map loads, only the used ranges are
 * read, optionally without the drive-log range; otherwise the whole flash is read, or none.
 * BackupHeader fills in the name, version, serial, flash geometry and UTC time, and is shared with
 * the saved flash start.
 */
#include "flash/DeviceBackupRead.h"

#include "device/VigilnavPelkor.h"

namespace {

std::vector<FlashBlock> BackupRanges(TVigilPelkor& device, bool withDriveLog)
{
    // When a Pelkor's map does not load and the drive log is not wanted, no flash is stored at
    // all, only the EEPROM.
    if (!device.IsPelkor || !device.LoadPelkorFlashMap(0, nullptr)) {
        // Only a Pelkor has a drive log the program can place; a Vigilnav keeps its own apart.
        if (withDriveLog || !device.IsPelkor)
            return {{0, 0, device.flashsize}};
        return {};
    }
    std::vector<FlashBlock> ranges = UsedFlashRanges(device.FlashMapState);
    const MapDataStruct& log = device.PelkorFlashRecord.Log;
    if (!withDriveLog && log.InUse)
        std::erase_if(ranges, [&log](const FlashBlock& range) { return range.address == log.Start; });
    return ranges;
}

} // namespace

bool ReadDeviceBackup(TVigilPelkor& device, DeviceBackup& backup, bool withDriveLog)
{
    if (device.flashsize == 0) {
        device.ErrorString = QStringLiteral("Flashminnets storlek är okänd");
        return false;
    }
    DeviceBackup taken = BackupHeader(device);

    for (const FlashBlock& range : BackupRanges(device, withDriveLog)) {
        QByteArray bytes(qsizetype(range.length), '\0');
        // The first failed read stops everything and leaves backup untouched.
        if (!device.ReadFlash(range.address, range.length, reinterpret_cast<uint8_t*>(bytes.data())))
            return false;
        // The offset is the number of flash bytes already stored.
        taken.FlashRanges.push_back({range.address, uint32_t(taken.Flash.size()), range.length});
        taken.Flash += bytes;
    }

    // What the device sent, not the image the program corrected (dates) and trimmed in memory.
    taken.Eeprom = device.EepromAsRead;
    backup = taken;
    return true;
}

DeviceBackup BackupHeader(TVigilPelkor& device)
{
    DeviceBackup taken;
    taken.UnitName = device.UnitNameString;
    taken.UnitVersion = device.UnitVersionString;
    taken.MemoryType = device.MemoryTypeString;
    taken.Serial = device.GetSerial();
    taken.PageSize = device.pagesize;
    taken.Pages = device.pages;
    taken.FlashSize = device.flashsize;
    taken.Taken = QDateTime::currentDateTimeUtc();
    return taken;
}
