#pragma once

#include <cstdint>
#include <vector>

// Lays typed areas out one after another behind the flash area map and writes the map, giving a
// Pelkor database image. Tests use it for small hand-made images; the demo generator for big ones.
class PelkorImageBuilder {
public:
    static constexpr uint32_t FirstAreaAddress = 0x100;

    // The next area starts right after the previous one. spareBytes of fill follow the records
    // inside the area (room the area owns but does not use yet). An area always owns at least a
    // byte, since its last address is inclusive.
    PelkorImageBuilder& Area(uint8_t type, std::vector<uint8_t> bytes, uint32_t records, uint32_t spareBytes = 0);
    // An area at a fixed place (the drive log at the top of the flash), filled with 0xFF.
    PelkorImageBuilder& FixedArea(uint8_t type, uint32_t start, uint32_t stop, uint32_t records = 0);
    // Leaves a gap of fill before the next area.
    PelkorImageBuilder& Gap(uint32_t bytes);

    // One past the last byte of the laid-out areas (the fixed ones not counted).
    uint32_t End() const { return FNext; }
    // The image: imageLength bytes (0: up to End()), map first; bytes no area owns are 0xFF.
    std::vector<uint8_t> Build(uint32_t imageLength = 0) const;

private:
    struct Placed {
        uint8_t Type;
        uint32_t Start;
        uint32_t Stop;
        uint32_t Records;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Placed> FAreas;
    uint32_t FNext = FirstAreaAddress;
};

// Little-endian writers for record encoders.
void PutFloat(std::vector<uint8_t>& out, float value);
void Put24(std::vector<uint8_t>& out, uint32_t value);
void Put16(std::vector<uint8_t>& out, uint16_t value);
