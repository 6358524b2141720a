#include "VigilnavSettingsRecord.h"

#include "FlashMemory.h"

#include "records/VigilnavRecords.h"

#include <cstring>

namespace devicesim {

void WriteVigilnavSettingsRecord(DeviceState& state, int model)
{
    FlashMemory& flash = Flash(state);
    CFG record{};
    record.MaxPos = 0;
    record.DisplayMode = 1;
    record.Brightness = 128;
    record.MemoryType = model == 3 ? 5 : flash.bytes[offsetof(CFG, MemoryType)];
    record.Hi_Trigger = model == 1 ? 80 : 0;
    record.Lo_Trigger = model == 1 ? 73 : 0;
    record.TimeBeforeWarning = 10;
    record.AllowedOverspeed = model == 3 ? 5 : 0;
    record.LoadedWithVer = 22;
    std::memcpy(flash.bytes.data(), &record, sizeof record);
}

} // namespace devicesim
