// The vendor's camera file as downloaded: any bytes must give an error or a cache whose records
// all have usable coordinates, never a crash or an unbounded allocation.
#include "cameras/CameraCache.h"
#include "cameras/NearestCameras.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CameraCache cache;
    if (cache.LoadArchive(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        FindNearest(cache, 57.7f, 11.97f);
    cache.LoadRecords(data, size);
    FindNearest(cache, 57.7f, 11.97f);
    return 0;
}
