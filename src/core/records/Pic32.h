#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

// A 32-bit float in the layout of the Vigilnav processor: the exponent first, then the sign with
// the top mantissa bits, then the rest of the mantissa, most significant first.
#pragma pack(push, 1)
struct Pic32 {
    uint8_t Exp;
    uint8_t M0; // bit 7 sign, bits 6..0 mantissa bits 22..16
    uint8_t M1;
    uint8_t M2;
};
#pragma pack(pop)
static_assert(sizeof(Pic32) == 4);

// A Pic32 value that cannot be a coordinate: NaN or infinity, or a zero with mantissa bits set.
class Pic32Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Pic32 FloatToPic32(float Value);
// Throws Pic32Error for a value that is NaN, infinity or a corrupt zero.
float Pic32ToFloat(const Pic32& Value);
// The same value, or nothing for one no coordinate can have (NaN, infinity, a corrupt zero): the
// form for bytes read from a device or a file, where such a value is damage to report.
std::optional<float> ReadPic32(const Pic32& Value);
