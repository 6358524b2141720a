/*
 * Builds a small Pelkor flash image that holds every area the checks read, all of them valid. It
 * also offers ways to parse the image's map and to overwrite single records or map counts in
 * place. Addresses assume a 1 MiB flash whose last 64 KiB hold the log.
 */
#pragma once

#include "PelkorDemoImage.h"
#include "PelkorImageBuilder.h"
#include "records/Pelkor.MapData.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

// Small hand-made Pelkor images for the checks, with every checked area present and valid.
namespace fixtures {

constexpr uint32_t FlashSize = 1u << 20;
constexpr uint32_t LogStart = FlashSize - 0x10000;

// Throws with the parser's message, so a broken fixture stops the test instead of yielding an
// empty state.
inline PelkorFlashMapState MapOf(const std::vector<uint8_t>& image, uint32_t flashsize = FlashSize)
{
    PelkorFlashMapState state;
    QString error;
    if (!ParsePelkorFlashMap(image.data(), flashsize, state, error))
        throw std::runtime_error("fixture map invalid: " + error.toStdString());
    return state;
}

// Three ISA points in Stockholm, Uppsala and Sundsvall, with their index.
inline std::vector<uint8_t> IsaArea(std::vector<float>& lat, std::vector<uint32_t>& offsets)
{
    std::vector<uint8_t> bytes;
    // lat is replaced, but offsets are only appended to. Latitudes rise from point to point and
    // each point has two pairs, so the records start at bytes 0, 14 and 28.
    lat = {59.30f, 59.86f, 62.39f};
    const float lon[] = {18.05f, 17.64f, 17.20f};
    for (size_t i = 0; i < lat.size(); ++i) {
        offsets.push_back(static_cast<uint32_t>(bytes.size()));
        const auto rec = EncodeIsaPoint(lat[i], lon[i], static_cast<uint8_t>(i), {{2, false, 0}, {9, true, 1}});
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    return bytes;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// cameraSpare adds ten bytes of room per unit after the three cameras. The log is a fixed area
// from LogStart to the last flash byte rather than being packed with the others.
inline std::vector<uint8_t> SmallImage(uint32_t cameraSpare = 0)
{
    using namespace PelkorArea;
    std::vector<float> isaLat;
    std::vector<uint32_t> isaOffsets;
    auto isa = IsaArea(isaLat, isaOffsets);
    PelkorImageBuilder b;
    b.Area(Firmware, std::vector<uint8_t>(300, 0x5A), 1)
        .Area(Cam,
              Concat({EncodeCamera(59.33f, 18.06f, 50, 1), EncodeCamera(57.71f, 11.97f, 70, 6),
                      EncodeCamera(55.60f, 13.00f, 30, 9)}),
              3, cameraSpare * 10)
        .Area(Speed,
              Concat({EncodeSpeedEntry(6, 15, 255, 255, 255, 0, 255, 255, 0), EncodeSpeedEntry(6, 4, 1, 0, 255, 31, 255, 1, 0)}), 2)
        .Area(TC, std::vector<uint8_t>(8, 7), 2)
        .Area(DC, std::vector<uint8_t>(8, 3), 2)
        .Area(ISA, std::move(isa), 3)
        .Area(ISA_Index, BuildIsaIndex(isaLat, isaOffsets), 1800)
        .Area(Sound, std::vector<uint8_t>(200, 0x11), 1)
        .Area(BilTull, EncodeTollStation(59.3300f, 18.0600f, 59.3309f, 18.0600f), 1)
        .Area(Inhibit, EncodeZone(59.65f, 17.93f), 1)
        .Area(Allow, EncodeZone(60.10f, 19.94f), 1)
        .Area(Stolen, std::vector<uint8_t>(16, 0x77), 2)
        .FixedArea(Log, LogStart, FlashSize - 1);
    return b.Build();
}

// Where a record of an area starts in the image.
inline uint8_t* At(std::vector<uint8_t>& image, const MapDataStruct& area, uint32_t offset)
{
    // No bounds check is made on offset.
    return image.data() + area.Start + offset;
}

inline void PutFloatAt(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}

// Rewrites the record count of the first area of a type in the image's map.
inline void SetRecords(std::vector<uint8_t>& image, uint8_t areaType, uint32_t records)
{
    // Only the map changes, not the area's bytes. If no in-use entry has that type, the map is
    // written back unchanged.
    PelkorFlashMapState state = MapOf(image);
    for (auto& e : state.PelkorFlashMap)
        if (e.Data.InUse && e.AreaType == areaType) {
            e.Data.Records = records;
            break;
        }
    WritePelkorFlashMap(state, image.data());
}

} // namespace fixtures
