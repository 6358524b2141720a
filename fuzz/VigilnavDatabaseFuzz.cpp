// The Vigilnav database as the server sends it: an archive whose first member holds the position
// records. For a unit of any flash size, any archive gives a reason or an image whose header
// counts the positions that follow it, within the image and the unit's own capacity.

#include "FuzzBytes.h"

#include "database/VigilnavImage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in(data, size);
    // The three sizes the units have, or any other a damaged identity could give.
    const uint8_t pick = in.Take<uint8_t>();
    const uint32_t sizes[] = {32768, 65536, 540672, in.Take<uint32_t>()};
    const uint32_t flashsize = sizes[pick % 4];
    DatabaseListStruct entry;
    QString error;
    if (!VigilnavDatabaseFromArchive(in.Rest(), flashsize, entry, error)) {
        if (error.isEmpty() || entry.Downloaded)
            std::abort();
        return 0;
    }
    CFG header;
    std::memcpy(&header, entry.buffer.data(), sizeof header);
    if (!entry.Downloaded || entry.TopAddress != VigilnavHeaderSize + VigilnavRecordSize * header.MaxPos
        || entry.TopAddress > entry.buffer.size() || (flashsize < VigilnavNordicOnlyFlash && header.MaxPos != 0))
        std::abort();
    return 0;
}
