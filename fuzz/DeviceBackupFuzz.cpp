// A device backup file the owner hands back to the program.

#include "flash/DeviceBackup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DeviceBackup backup;
    QString error;
    if (!DecodeDeviceBackup(bytes, backup, error))
        return 0;
    // Every range the reader accepted must lie inside the bytes it decoded.
    for (const FlashBlock& range : backup.FlashRanges)
        if (uint64_t{range.offset} + range.length > uint64_t(backup.Flash.size()))
            __builtin_trap();
    (void)EncodeDeviceBackup(backup);
    return 0;
}
