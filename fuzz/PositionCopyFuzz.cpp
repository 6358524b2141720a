// A copy of personal positions read back to be put on a device (the program's own, or a file the
// owner names): any bytes must give an error or positions that are all plausible where active,
// never a crash.
#include "cameras/PersonalCamBackup.h"
#include "common/Geodesy.h"
#include "records/Pic32.h"
#include "records/PositionRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const std::optional<std::vector<FileRecord>> records =
        PersonalCamBackup::Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), error);
    if (!records)
        return 0;
    for (const FileRecord& record : *records)
        if ((record.Flags & 0x01) != 0 && !GoodLatLon(Pic32ToFloat(record.Latitude), Pic32ToFloat(record.Longitude)))
            std::abort();
    return 0;
}
