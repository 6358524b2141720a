#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The flash area map of a Pelkor unit: a 162-byte table at flash address 0 (and at the start of
// every database image) that says which typed area lies where. Everything here works on byte
// buffers only, so images can be inspected and rewritten without a device.

constexpr uint32_t PelkorFlashMapSize = 162;
constexpr int PelkorFlashMapEntries = 16;
constexpr uint8_t PelkorFlashMapFormat = 1;
constexpr uint8_t PelkorFlashUnusedType = 255;

// Area type codes as stored in the map.
namespace PelkorArea {
constexpr uint8_t Cam = 0;
constexpr uint8_t Log = 1;
constexpr uint8_t ISA = 2;
constexpr uint8_t OldSpeed = 3;
constexpr uint8_t Stolen = 4;
constexpr uint8_t Speed = 5;
constexpr uint8_t TC = 6;
constexpr uint8_t DC = 7;
constexpr uint8_t Firmware = 8;
constexpr uint8_t BilTull = 9;
constexpr uint8_t ISA_Index = 10;
constexpr uint8_t Sound = 11;
constexpr uint8_t Inhibit = 12;
constexpr uint8_t Allow = 13;
constexpr uint8_t Highest = 13;
} // namespace PelkorArea

#pragma pack(push, 1)

// One area: Stop is the address of its last byte (inclusive); Index is its position in the map.
struct MapDataStruct {
    bool InUse = false;
    uint32_t Start = 0;
    uint32_t Stop = 0;
    uint32_t Records = 0;
    uint8_t Index = 0;
};

struct FlashMapEntry {
    uint8_t AreaType = PelkorFlashUnusedType;
    MapDataStruct Data;
};

// One named slot per known area type, in this order (which is not the order of the type codes).
struct PelkorFlashRecordStruct {
    MapDataStruct Cam;
    MapDataStruct Log;
    MapDataStruct ISA;
    MapDataStruct OldSpeed;
    MapDataStruct Stolen;
    MapDataStruct Speed;
    MapDataStruct TC;
    MapDataStruct DC;
    MapDataStruct BilTull;
    MapDataStruct ISA_Index;
    MapDataStruct Firmware;
    MapDataStruct Sound;
    MapDataStruct Inhibit;
    MapDataStruct Allow;
};

#pragma pack(pop)

static_assert(sizeof(MapDataStruct) == 14);
static_assert(sizeof(FlashMapEntry) == 15);
static_assert(sizeof(PelkorFlashRecordStruct) == 14 * sizeof(MapDataStruct));
static_assert(2 + PelkorFlashMapEntries * 10 == PelkorFlashMapSize);

// The map as last loaded: the list in stored order and the same areas sorted into their slots.
struct PelkorFlashMapState {
    std::array<FlashMapEntry, PelkorFlashMapEntries> PelkorFlashMap{};
    uint8_t PelkorFlashRecords = 0;
    PelkorFlashRecordStruct PelkorFlashRecord{};
    // One past the highest Stop of every area but the log; 0 without such areas.
    uint32_t PelkorFlashFirstFree = 0;
    uint32_t PelkorFlashFreeMemory = 0;
};

// 24-bit little-endian numbers; both advance Index by 3. Set24 stores the low 24 bits of d.
uint32_t Get24(const uint8_t* Buffer, int32_t& Index);
void Set24(uint8_t* Buffer, int32_t& Index, uint32_t d);

// The Swedish label of an area type ("Fartkameror", ...), empty for codes above 13.
QString PelkorAreaLabel(uint8_t areaType);

// Parses and validates the 162 map bytes for a flash of flashsize bytes. On failure returns false
// with the message in error; state then holds what had been filled in up to the fault.
bool ParsePelkorFlashMap(const uint8_t* map, uint32_t flashsize, PelkorFlashMapState& state, QString& error);

// Writes the in-use entries of state's list, in list order, to the start of buffer in the map
// format (format byte, count, entries). Bytes after the last entry are left as they were.
void WritePelkorFlashMap(const PelkorFlashMapState& state, uint8_t* buffer);

// Writes state's list into the image, then re-parses the image into state.
bool StorePelkorFlashMap(uint8_t* image, uint32_t flashsize, PelkorFlashMapState& state, QString& error);

// Cuts the first area of type rec out of an image of memsize bytes: every later area that is not
// the log moves down by the removed size, the log stays, and the rewritten map is validated.
// False with an empty error when the image has no such area (the image is then unchanged).
bool RemovePelkorFlashArea(uint8_t* image, uint32_t memsize, uint8_t rec, uint32_t flashsize,
                           PelkorFlashMapState& state, QString& error);

// The listing of one area (five lines), or one line when the slot is absent.
QStringList MapDataStructLines(const QString& Name, const MapDataStruct& MapData);

// The verbose listing of a loaded map: the free-memory line, then every slot in slot order.
QStringList PelkorFlashMapListing(const PelkorFlashMapState& state);
