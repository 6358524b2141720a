#pragma once

#include <cstdint>

// Single-bit access on device bytes and words. Bits are numbered from 0 (least significant); a bit
// number beyond the 32-bit value reads as clear and leaves the value unchanged when written.
constexpr bool GetBit(uint32_t aValue, uint8_t Bit)
{
    return Bit < 32 && ((aValue >> Bit) & 1u) != 0;
}

constexpr uint32_t SetBit(uint32_t aValue, uint8_t Bit)
{
    return Bit < 32 ? aValue | (1u << Bit) : aValue;
}

constexpr uint32_t ClearBit(uint32_t aValue, uint8_t Bit)
{
    return Bit < 32 ? aValue & ~(1u << Bit) : aValue;
}

constexpr uint32_t UpdateBit(uint32_t aValue, uint8_t Bit, bool NewValue)
{
    return NewValue ? SetBit(aValue, Bit) : ClearBit(aValue, Bit);
}
