/*
 * Reads, checks, rewrites and lists the 162-byte flash area map of a Pelkor image.
 * ParsePelkorFlashMap fills a PelkorFlashMapState twice over, as the stored list and as named
 * slots found through AreaSlots, and works out the free room below the log. StorePelkorFlashMap
 * writes the list and re-parses it, so the state matches the bytes just written.
 * RemovePelkorFlashArea parses, edits the list, moves image bytes down and stores, so the image
 * and the state change together.
 */
#include "records/Pelkor.MapData.h"

#include "common/FlashText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Binds an area type code to its slot in PelkorFlashRecordStruct through a pointer to member, so
// parsing and listing need no switch over the types.
struct AreaSlot {
    uint8_t areaType;
    MapDataStruct PelkorFlashRecordStruct::*slot;
    const char* label;
};

// Slot order, which is also the order of the verbose listing.
constexpr std::array<AreaSlot, 14> AreaSlots{{
    {PelkorArea::Cam, &PelkorFlashRecordStruct::Cam, "Fartkameror"},
    {PelkorArea::Log, &PelkorFlashRecordStruct::Log, "Körjournal"},
    {PelkorArea::ISA, &PelkorFlashRecordStruct::ISA, "ISA Punkter"},
    {PelkorArea::OldSpeed, &PelkorFlashRecordStruct::OldSpeed, "Hastighetsdata (gammal)"},
    {PelkorArea::Stolen, &PelkorFlashRecordStruct::Stolen, "Stulna"},
    {PelkorArea::Speed, &PelkorFlashRecordStruct::Speed, "Hastighetsdata"},
    {PelkorArea::TC, &PelkorFlashRecordStruct::TC, "Tidsdata"},
    {PelkorArea::DC, &PelkorFlashRecordStruct::DC, "Datumdata"},
    {PelkorArea::BilTull, &PelkorFlashRecordStruct::BilTull, "Betalstationer"},
    {PelkorArea::ISA_Index, &PelkorFlashRecordStruct::ISA_Index, "ISA Index"},
    {PelkorArea::Firmware, &PelkorFlashRecordStruct::Firmware, "Firmware"},
    {PelkorArea::Sound, &PelkorFlashRecordStruct::Sound, "Ljudfiler"},
    {PelkorArea::Inhibit, &PelkorFlashRecordStruct::Inhibit, "Inhibit"},
    {PelkorArea::Allow, &PelkorFlashRecordStruct::Allow, "Allow"},
}};

// Linear search of the 14 known types; any other code, the unused marker 255 included, gives
// nullptr.
const AreaSlot* slotOf(uint8_t areaType)
{
    const auto found = std::find_if(AreaSlots.begin(), AreaSlots.end(),
                                    [areaType](const AreaSlot& s) { return s.areaType == areaType; });
    return found == AreaSlots.end() ? nullptr : &*found;
}

bool within(uint32_t address, const MapDataStruct& area)
{
    // Both ends are inclusive, as Stop is the last byte of the area.
    return address >= area.Start && address <= area.Stop;
}

bool fail(QString& error, const char* message)
{
    error = QString::fromUtf8(message);
    return false;
}

} // namespace

uint32_t Get24(const uint8_t* Buffer, int32_t& Index)
{
    // Least significant byte first: bytes 34 12 00 give 0x1234. Index is the caller's cursor and
    // is moved past the three bytes.
    const uint32_t value = uint32_t(Buffer[Index]) | uint32_t(Buffer[Index + 1]) << 8 | uint32_t(Buffer[Index + 2]) << 16;
    Index += 3;
    return value;
}

void Set24(uint8_t* Buffer, int32_t& Index, uint32_t d)
{
    Buffer[Index] = uint8_t(d);
    Buffer[Index + 1] = uint8_t(d >> 8);
    Buffer[Index + 2] = uint8_t(d >> 16);
    Index += 3;
}

QString PelkorAreaLabel(uint8_t areaType)
{
    const AreaSlot* slot = slotOf(areaType);
    return slot ? QString::fromUtf8(slot->label) : QString();
}

bool ParsePelkorFlashMap(const uint8_t* map, uint32_t flashsize, PelkorFlashMapState& state, QString& error)
{
    // These checks come before state is reset, so on this failure state keeps its previous
    // contents.
    const uint8_t count = map[1];
    if (map[0] != PelkorFlashMapFormat || count < 1 || count > PelkorFlashMapEntries)
        return fail(error, "Ogiltigt innehåll i flashminnet");

    state = PelkorFlashMapState{};
    state.PelkorFlashRecords = count;

    int32_t index = 2;
    // Each entry is 10 bytes (type, then three 24-bit numbers) from byte 2 on, so 16 entries end
    // at byte 162.
    for (uint8_t i = 0; i < count; ++i) {
        FlashMapEntry& entry = state.PelkorFlashMap[i];
        entry.AreaType = map[index++];
        entry.Data.Start = Get24(map, index);
        entry.Data.Stop = Get24(map, index);
        entry.Data.Records = Get24(map, index);
        entry.Data.InUse = true;
        entry.Data.Index = i;

        if (entry.Data.Stop >= flashsize)
            return fail(error, "Datan ligger utanför flashminnets storlek");
        // The map itself occupies the first bytes; an area there would be written over it.
        if (entry.Data.Start < PelkorFlashMapSize)
            return fail(error, "Korrupt flashindex, dataområde överlappar flashindex");
        // Unknown type codes count here as well; only the log is left out.
        if (entry.AreaType != PelkorArea::Log)
            state.PelkorFlashFirstFree = std::max(state.PelkorFlashFirstFree, entry.Data.Stop + 1);
        // Widened to 64 bits so Start plus Records cannot wrap. Start 200 and Stop 299 pass with
        // up to 99 records and fail with 100.
        if (uint64_t(entry.Data.Stop) < uint64_t(entry.Data.Start) + entry.Data.Records)
            return fail(error, "Ogiltigt start/slut eller antal records i flashminnet");
        // Types without a slot stay only in the list; a later entry of the same type overwrites
        // the earlier one in its slot.
        if (const AreaSlot* slot = slotOf(entry.AreaType))
            state.PelkorFlashRecord.*(slot->slot) = entry.Data;
    }

    // Both orders of each pair are tried, so an area lying wholly inside another is caught even
    // though the outer one's ends fall outside it.
    for (uint8_t a = 0; a < count; ++a) {
        for (uint8_t b = 0; b < count; ++b) {
            const MapDataStruct& areaA = state.PelkorFlashMap[a].Data;
            const MapDataStruct& areaB = state.PelkorFlashMap[b].Data;
            if (a != b && (within(areaB.Start, areaA) || within(areaB.Stop, areaA)))
                return fail(error, "Korrupt flashindex, dataområde överlappar varandra");
        }
    }

    // The free room ends below the log, which the device keeps at the top of the flash.
    const int64_t top = state.PelkorFlashRecord.Log.InUse ? state.PelkorFlashRecord.Log.Start : flashsize;
    // Signed 64-bit, so the comparison cannot wrap. Example: log at 900000, highest other Stop
    // 1161, FirstFree 1162, free memory 898837.
    if (top - 1 < int64_t(state.PelkorFlashFirstFree))
        return fail(error, "Korrupt flashindex, mer minne än vad som är tillgängligt är adresserat");
    state.PelkorFlashFreeMemory = uint32_t(top - 1 - state.PelkorFlashFirstFree);
    return true;
}

void WritePelkorFlashMap(const PelkorFlashMapState& state, uint8_t* buffer)
{
    // Entries with InUse false are skipped and the rest packed together, so byte 1 holds the
    // number actually written.
    buffer[0] = PelkorFlashMapFormat;
    uint8_t written = 0;
    int32_t index = 2;
    for (const FlashMapEntry& entry : state.PelkorFlashMap) {
        if (!entry.Data.InUse)
            continue;
        buffer[index++] = entry.AreaType;
        Set24(buffer, index, entry.Data.Start);
        Set24(buffer, index, entry.Data.Stop);
        Set24(buffer, index, entry.Data.Records);
        ++written;
    }
    buffer[1] = written;
}

bool StorePelkorFlashMap(uint8_t* image, uint32_t flashsize, PelkorFlashMapState& state, QString& error)
{
    WritePelkorFlashMap(state, image);
    return ParsePelkorFlashMap(image, flashsize, state, error);
}

bool RemovePelkorFlashArea(uint8_t* image, uint32_t memsize, uint8_t rec, uint32_t flashsize,
                           PelkorFlashMapState& state, QString& error)
{
    if (!ParsePelkorFlashMap(image, flashsize, state, error))
        return false;

    const auto original = state.PelkorFlashMap;
    bool found = false;
    MapDataStruct removed;
    size_t kept = 0;
    // The list is rebuilt from the copy with the kept entries packed at the front; kept counts
    // them.
    state.PelkorFlashMap.fill(FlashMapEntry{});
    for (const FlashMapEntry& entry : original) {
        if (!entry.Data.InUse)
            continue;
        if (entry.AreaType == rec) {
            if (!found)
                removed = entry.Data;
            found = true;
            continue;
        }
        state.PelkorFlashMap[kept++] = entry;
    }
    // Restoring the list and clearing error lets the caller tell a missing area from a damaged
    // map; the image has not been written.
    if (!found) {
        state.PelkorFlashMap = original;
        error.clear();
        return false;
    }
    --state.PelkorFlashRecords;

    // The image is the only buffer: the areas move down in address order, lowest first, so each
    // lands below every area still to move (the map holds no overlaps) and none is overwritten
    // before it has moved, whatever order the map lists them in.
    std::vector<MapDataStruct*> moving;
    for (size_t i = 0; i < kept; ++i) {
        FlashMapEntry& entry = state.PelkorFlashMap[i];
        // Areas below the removed one keep their addresses, and the log stays in place.
        if (entry.AreaType != PelkorArea::Log && entry.Data.Start >= removed.Start)
            moving.push_back(&entry.Data);
    }
    std::sort(moving.begin(), moving.end(), [](const MapDataStruct* a, const MapDataStruct* b) { return a->Start < b->Start; });
    // Example: removing 1000..1999 gives size 1000, so an area at 3000..3499 becomes 2000..2499.
    const uint32_t size = removed.Stop - removed.Start + 1;
    for (MapDataStruct* area : moving) {
        // Only the part of the area that the image holds can move.
        if (area->Start < memsize) {
            // The copy stops at memsize, while the area's addresses in the map still move in full.
            const auto end = uint32_t(std::min<uint64_t>(uint64_t(area->Stop) + 1, memsize));
            std::memmove(image + area->Start - size, image + area->Start, end - area->Start);
        }
        area->Start -= size;
        area->Stop -= size;
    }
    // Re-parsing reports any overlap or out-of-range address the move produced.
    return StorePelkorFlashMap(image, flashsize, state, error);
}

QStringList MapDataStructLines(const QString& Name, const MapDataStruct& MapData)
{
    if (!MapData.InUse)
        return {QStringLiteral("Flashdata (") + Name + QStringLiteral("), saknas")};
    return {
        QStringLiteral("Flashdata (") + Name + QStringLiteral(") har följande data:"),
        QStringLiteral("Start adress: ") + FlashAddressText(MapData.Start),
        QStringLiteral("Slut adress: ") + FlashAddressText(MapData.Stop),
        QStringLiteral("Antal poster: ") + QString::number(MapData.Records),
        QStringLiteral("Index nummer: ") + QString::number(MapData.Index),
    };
}

QStringList PelkorFlashMapListing(const PelkorFlashMapState& state)
{
    // Listed by slot, so entries whose type has no slot are not listed.
    QStringList lines{QStringLiteral("Antal byte ledigt minne i flash: ") + QString::number(state.PelkorFlashFreeMemory)};
    for (const AreaSlot& slot : AreaSlots)
        lines += MapDataStructLines(QString::fromUtf8(slot.label), state.PelkorFlashRecord.*(slot.slot));
    return lines;
}
