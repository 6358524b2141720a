#include "records/Pic32.h"

#include <bit>

Pic32 FloatToPic32(float Value)
{
    const uint32_t b = std::bit_cast<uint32_t>(Value);
    // The device layout has no subnormals: exponent 0 with mantissa bits reads back as corrupt.
    // Such a value (and either zero) is stored as a plain zero.
    if (((b >> 23) & 0xFF) == 0)
        return Pic32{0, 0, 0, 0};
    return Pic32{static_cast<uint8_t>((b >> 23) & 0xFF),
                 static_cast<uint8_t>(((b >> 31) << 7) | ((b >> 16) & 0x7F)),
                 static_cast<uint8_t>((b >> 8) & 0xFF), static_cast<uint8_t>(b & 0xFF)};
}

namespace {

bool CorruptZero(const Pic32& Value)
{
    return Value.Exp == 0 && ((Value.M0 & 0x7F) != 0 || Value.M1 != 0 || Value.M2 != 0);
}

} // namespace

float Pic32ToFloat(const Pic32& Value)
{
    if (Value.Exp == 255)
        throw Pic32Error("Ogiltigt Pic32-värde: Värdet representerar NaN eller Infinity.");
    if (CorruptZero(Value))
        throw Pic32Error("Ogiltigt Pic32-värde: Korrupt nolla (mantissan är inte tom).");
    return *ReadPic32(Value);
}

std::optional<float> ReadPic32(const Pic32& Value)
{
    if (Value.Exp == 255 || CorruptZero(Value))
        return std::nullopt;
    if (Value.Exp == 0)
        return 0.0f;
    const uint32_t b = (uint32_t{Value.M0} >> 7 << 31) | (uint32_t{Value.Exp} << 23)
                       | (uint32_t{Value.M0 & 0x7Fu} << 16) | (uint32_t{Value.M1} << 8) | Value.M2;
    return std::bit_cast<float>(b);
}
