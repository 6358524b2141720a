// A downloaded Pelkor database image: its area map, the checks every image passes, and the
// layout rewrites the installation makes (trimming, reserving room for personal positions).

#include "database/FlashImageCheck.h"
#include "database/ImageLayout.h"
#include "flash/FlashBlocks.h"
#include "records/Pelkor.MapData.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the flash size the image is loaded for, the rest is the image.
    if (size < 1)
        return 0;
    const uint32_t flashsize = uint32_t{1} << (16 + data[0] % 8);
    std::vector<uint8_t> image(data + 1, data + size);
    const auto memsize = static_cast<uint32_t>(image.size());
    image.resize(std::max<size_t>(image.size(), PelkorFlashMapSize) + 4096, 0xFF);
    const auto bufferSize = static_cast<uint32_t>(image.size());

    PelkorFlashMapState state;
    QString error;
    if (!ParsePelkorFlashMap(image.data(), flashsize, state, error))
        return 0;
    (void)PelkorFlashMapListing(state);
    (void)UsedFlashRanges(state);
    if (!CheckPelkorImageAreas(image.data(), bufferSize, state, data[0] & 0x0F, error))
        return 0;

    std::vector<uint8_t> reserved = image;
    PelkorFlashMapState grown = state;
    (void)ReservePelkorCameraSlots(reserved.data(), bufferSize, memsize, 1 + data[0] / 16, flashsize, grown, error);

    std::array<bool, 256> required{};
    for (size_t i = 0; i < required.size(); ++i)
        required[i] = (i * 7 + data[0]) % 3 != 0;
    PelkorFlashMapState trimmed = state;
    (void)TrimPelkorImage(image.data(), memsize, required, flashsize, trimmed, error);
    return 0;
}
