#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "device records are read in place");

#pragma pack(push, 1)

// The 18 identity bytes answering "&B", decoded from their hexadecimal pairs. Year arrives most
// significant byte first; the attach swaps bytes 9 and 10 so the field reads as a number.
struct D18 {
    uint8_t VerLo;
    uint8_t VerHi;
    uint8_t HardWare; // bit 6: logger
    uint16_t CheckSum;
    uint32_t CheckNum; // the serial number
    uint16_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Min;
    uint8_t Sec;
    uint8_t Sec100;
    uint8_t ErrorFlag;
};

#pragma pack(pop)

namespace VigilnavBits {
constexpr uint8_t HardWareLogger = 6;
} // namespace VigilnavBits

static_assert(sizeof(D18) == 18);
static_assert(offsetof(D18, CheckSum) == 3);
static_assert(offsetof(D18, CheckNum) == 5);
static_assert(offsetof(D18, Year) == 9);
static_assert(offsetof(D18, Month) == 11);
static_assert(offsetof(D18, Sec100) == 16);
static_assert(offsetof(D18, ErrorFlag) == 17);
