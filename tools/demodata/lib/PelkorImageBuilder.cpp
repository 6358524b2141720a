/*
 * Lays out a Pelkor database image. Area appends areas one after another from FirstAreaAddress in
 * call order, while FixedArea only records a map entry at the given addresses. Build writes the
 * map header, with format, area count, and per area a type byte and three 24-bit values, then
 * copies each area's bytes over 0xFF fill.
 */
#include "PelkorImageBuilder.h"

#include "records/Pelkor.MapData.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

static_assert(std::endian::native == std::endian::little, "images are written in host order");

PelkorImageBuilder& PelkorImageBuilder::Area(uint8_t type, std::vector<uint8_t> bytes, uint32_t records, uint32_t spareBytes)
{
    // Spare bytes are included, and the size is at least 1, so an empty area gets Start equal to
    // Stop and one 0xFF byte.
    const uint32_t size = std::max<uint32_t>(1, static_cast<uint32_t>(bytes.size()) + spareBytes);
    bytes.resize(size, 0xFF);
    FAreas.push_back({type, FNext, FNext + size - 1, records, std::move(bytes)});
    FNext += size;
    return *this;
}

PelkorImageBuilder& PelkorImageBuilder::FixedArea(uint8_t type, uint32_t start, uint32_t stop, uint32_t records)
{
    FAreas.push_back({type, start, stop, records, {}});
    return *this;
}

PelkorImageBuilder& PelkorImageBuilder::Gap(uint32_t bytes)
{
    FNext += bytes;
    return *this;
}

std::vector<uint8_t> PelkorImageBuilder::Build(uint32_t imageLength) const
{
    if (FAreas.empty() || FAreas.size() > PelkorFlashMapEntries)
        throw std::invalid_argument("an image holds 1 to 16 areas");
    std::vector<uint8_t> image(imageLength ? imageLength : FNext, 0xFF);
    if (image.size() < PelkorFlashMapSize)
        image.resize(PelkorFlashMapSize, 0xFF);
    image[0] = PelkorFlashMapFormat;
    image[1] = static_cast<uint8_t>(FAreas.size());
    int32_t at = 2;
    for (const Placed& a : FAreas) {
        image[at++] = a.Type;
        Set24(image.data(), at, a.Start);
        Set24(image.data(), at, a.Stop);
        Set24(image.data(), at, a.Records);
        // Bytes past the image end are cut, and an area starting beyond it copies nothing. Fixed
        // areas carry no bytes.
        const size_t n = std::min<size_t>(a.Bytes.size(), image.size() > a.Start ? image.size() - a.Start : 0);
        std::copy_n(a.Bytes.begin(), n, image.begin() + a.Start);
    }
    return image;
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint8_t b[4];
    // A raw host-order copy, which is why the static_assert requires little-endian.
    std::memcpy(b, &value, 4);
    out.insert(out.end(), b, b + 4);
}

void Put24(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 3; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
