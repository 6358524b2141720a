/*
 * Rewrites a Pelkor image's area layout in place, each time starting from the map parsed out of
 * the image into state. Trimming removes unneeded areas one at a time through
 * RemovePelkorFlashArea; reserving camera slots builds and validates a grown map on a copy before
 * any area bytes move.
 */
#include "database/ImageLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool Keeps(uint8_t areaType, const std::array<bool, 256>& required)
{
    return areaType == PelkorArea::Stolen || required[areaType];
}

} // namespace

bool TrimPelkorImage(uint8_t* image, uint32_t memsize, const std::array<bool, 256>& required, uint32_t flashsize,
                     PelkorFlashMapState& state, QString& error)
{
    if (!ParsePelkorFlashMap(image, flashsize, state, error))
        return false;
    // Each removal changes the map, so the search restarts from its first entry; the loop ends
    // when a walk finds nothing to cut or a removal fails.
    for (;;) {
        const auto end = state.PelkorFlashMap.begin() + state.PelkorFlashRecords;
        const auto cut = std::find_if(state.PelkorFlashMap.begin(), end,
                                      [&](const FlashMapEntry& e) { return !Keeps(e.AreaType, required); });
        if (cut == end)
            return true;
        if (!RemovePelkorFlashArea(image, memsize, cut->AreaType, flashsize, state, error))
            return false;
    }
}

bool ReservePelkorCameraSlots(uint8_t* image, uint32_t bufferSize, uint32_t memsize, int num, uint32_t flashsize,
                              PelkorFlashMapState& state, QString& error)
{
    error.clear();
    // A negative count fails with error left empty; zero succeeds without parsing, so state is not
    // updated.
    if (num < 0)
        return false;
    if (num == 0)
        return true;
    if (!ParsePelkorFlashMap(image, flashsize, state, error) || !state.PelkorFlashRecord.Cam.InUse)
        return false;

    const uint64_t len = uint64_t{CameraRecordSize} * static_cast<uint64_t>(num);
    // room is the first byte after the camera area, where the new slots go; areas starting at or
    // above it move up by len, the camera area only grows its Stop, and the log and lower areas
    // stay.
    const uint32_t room = state.PelkorFlashRecord.Cam.Stop + 1;
    PelkorFlashMapState grown = state;
    std::vector<MapDataStruct> moving;
    for (int i = 0; i < grown.PelkorFlashRecords; ++i) {
        FlashMapEntry& e = grown.PelkorFlashMap[i];
        const bool camera = e.AreaType == PelkorArea::Cam && e.Data.Index == state.PelkorFlashRecord.Cam.Index;
        if (!camera && (e.AreaType == PelkorArea::Log || e.Data.Start < room))
            continue;
        // Checked for every entry that changes before any byte moves, so a refusal leaves image
        // and state untouched.
        if (uint64_t{e.Data.Stop} + len >= std::min(bufferSize, flashsize))
            return false;
        if (!camera) {
            moving.push_back(e.Data);
            e.Data.Start += static_cast<uint32_t>(len);
        }
        e.Data.Stop += static_cast<uint32_t>(len);
    }
    uint8_t map[PelkorFlashMapSize];
    std::memcpy(map, image, PelkorFlashMapSize);
    WritePelkorFlashMap(grown, map);
    if (!ParsePelkorFlashMap(map, flashsize, grown, error))
        return false;

    // Highest first, so no area is overwritten before it has moved.
    std::sort(moving.begin(), moving.end(), [](const MapDataStruct& a, const MapDataStruct& b) { return a.Start > b.Start; });
    for (const MapDataStruct& area : moving) {
        // Only the part of an area within the first memsize bytes is moved; an area starting at or
        // beyond memsize moves only in the map.
        if (area.Start >= memsize)
            continue;
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{area.Stop} + 1, memsize));
        std::memmove(image + area.Start + len, image + area.Start, end - area.Start);
    }
    std::memset(image + room, 0xFF, len);
    std::memcpy(image, map, PelkorFlashMapSize);
    state = grown;
    return true;
}
