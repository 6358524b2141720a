#include "flash/DeviceBackupRead.h"

#include "device/VigilnavPelkor.h"


bool ReadDeviceBackup(TVigilPelkor& device, DeviceBackup& backup)
{
    if (device.flashsize == 0) {
        device.ErrorString = QStringLiteral("Flashminnets storlek är okänd");
        return false;
    }
    DeviceBackup taken;
    taken.UnitName = device.UnitNameString;
    taken.UnitVersion = device.UnitVersionString;
    taken.MemoryType = device.MemoryTypeString;
    taken.Serial = device.GetSerial();
    taken.PageSize = device.pagesize;
    taken.Pages = device.pages;
    taken.FlashSize = device.flashsize;
    taken.Taken = QDateTime::currentDateTimeUtc();

    std::vector<uint8_t> image(device.flashsize, 0xFF);
    if (!device.LoadUsedFlash(image.data()))
        return false;
    // The image holds the map LoadUsedFlash went by, so the same ranges follow from it.
    const std::vector<FlashBlock> ranges = device.IsPelkor && device.LoadPelkorFlashMap(1, image.data())
        ? UsedFlashRanges(device.FlashMapState)
        : std::vector<FlashBlock>{{0, 0, device.flashsize}};
    for (const FlashBlock& range : ranges) {
        taken.FlashRanges.push_back({range.address, uint32_t(taken.Flash.size()), range.length});
        taken.Flash.append(reinterpret_cast<const char*>(image.data() + range.address), qsizetype(range.length));
    }

    // What the device sent, not the image the program corrected (dates) and trimmed in memory.
    taken.Eeprom = device.EepromAsRead;
    backup = taken;
    return true;
}
