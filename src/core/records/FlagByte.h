#pragma once

#include <cstdint>

// One bit of a device flag byte.
struct FlagBit {
    uint8_t Index;
};

// A run of adjacent bits of a device flag byte, read and written as a small number.
struct FlagGroup {
    uint8_t First;
    uint8_t Count;
    constexpr uint8_t Mask() const { return static_cast<uint8_t>(((1u << Count) - 1u) << First); }
};

// A one-byte flag record as the device stores it. Bits this program does not know are kept as
// they were read: every write touches only the bits it names.
struct FlagByte {
    uint8_t Data;

    constexpr bool Get(FlagBit bit) const { return (Data >> bit.Index) & 1u; }
    constexpr void Set(FlagBit bit, bool value)
    {
        const uint8_t mask = static_cast<uint8_t>(1u << bit.Index);
        Data = static_cast<uint8_t>(value ? (Data | mask) : (Data & ~mask));
    }
    constexpr uint8_t Get(FlagGroup group) const
    {
        return static_cast<uint8_t>((Data & group.Mask()) >> group.First);
    }
    // Values wider than the group are cut to its width.
    constexpr void Set(FlagGroup group, unsigned value)
    {
        const uint8_t bits = static_cast<uint8_t>((value << group.First) & group.Mask());
        Data = static_cast<uint8_t>((Data & ~group.Mask()) | bits);
    }
};
static_assert(sizeof(FlagByte) == 1);
