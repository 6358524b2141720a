#include "device/VigilnavPelkor.h"
#include "flash/FlashBlocks.h"

#include <array>

// The flash area map members of the device object: the map functions of Pelkor.MapData.h applied
// to the device's geometry, with faults reported through Error and ErrorString.

namespace {

constexpr int32_t MapFault = -8;

} // namespace

bool TVigilPelkor::LoadPelkorFlashMap(uint8_t Source, const uint8_t* Buffer, bool Verbose)
{
    if (!IsPelkor)
        return false;
    std::array<uint8_t, PelkorFlashMapSize> fromDevice{};
    if (Source == 0) {
        if (!ReadFlash(0, PelkorFlashMapSize, fromDevice.data()))
            return false;
        Buffer = fromDevice.data();
    }
    QString error;
    if (!ParsePelkorFlashMap(Buffer, flashsize, FlashMapState, error)) {
        Error = MapFault;
        ErrorString = error;
        return false;
    }
    if (Verbose)
        for (const QString& line : PelkorFlashMapListing(FlashMapState))
            ShowMemo(line);
    return true;
}

bool TVigilPelkor::SavePelkorFlashMap(uint8_t* Buffer)
{
    WritePelkorFlashMap(FlashMapState, Buffer);
    return LoadPelkorFlashMap(1, Buffer);
}

uint32_t TVigilPelkor::FindPelkorFlashTopAddress(const uint8_t* buffer)
{
    // A map that does not load names no bytes worth installing.
    return LoadPelkorFlashMap(1, buffer) ? PelkorFlashFirstFree : 0;
}

bool TVigilPelkor::RemovePelkorFlashRecord(uint8_t* buffer, uint8_t rec, uint32_t memsize)
{
    if (!IsPelkor)
        return false;
    QString error;
    if (RemovePelkorFlashArea(buffer, memsize, rec, flashsize, FlashMapState, error))
        return true;
    if (!error.isEmpty()) {
        Error = MapFault;
        ErrorString = error;
    }
    return false;
}

void TVigilPelkor::ShowMapDataStruct(const QString& Name, const MapDataStruct& MapData)
{
    for (const QString& line : MapDataStructLines(Name, MapData))
        ShowMemo(line);
}

bool TVigilPelkor::LoadUsedFlash(uint8_t* buffer)
{
    // A unit without a readable map (and every Vigilnav) is read whole.
    const std::vector<FlashBlock> ranges = IsPelkor && LoadPelkorFlashMap(0, nullptr)
        ? UsedFlashRanges(FlashMapState)
        : std::vector<FlashBlock>{{0, 0, flashsize}};
    for (const FlashBlock& range : ranges)
        if (!ReadFlash(range.address, range.length, buffer + range.offset))
            return false;
    return true;
}
