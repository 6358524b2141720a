#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Records as a Pelkor device sends them: packed, little-endian, checked at compile time so the
// layout can never drift from the device's.
static_assert(std::endian::native == std::endian::little, "device records are read in place");

#pragma pack(push, 1)

// config_hi: bit 5 WiFi module (together with config_lo bit 4), bit 6 GPRS module.
struct CONFIG_HI_TYPE {
    uint8_t Data;
};

// config_lo: bit 0 64 Mbit flash, bit 1 128 Mbit generation, bit 4 BLE.
struct CONFIG_LO_TYPE {
    uint8_t Data;
};

// software_config: bit 1 camera positions, bit 2 logger, bit 3 pay-station variant.
struct SOFTWARE_CONFIG_TYPE {
    uint8_t Data;
};

// The six identity bytes answering "*a".
struct PELKOR_TYPE {
    uint8_t Ver_Hi;
    uint8_t Ver_Lo;
    uint8_t HW_Ver;
    CONFIG_HI_TYPE config_hi;
    CONFIG_LO_TYPE config_lo;
    SOFTWARE_CONFIG_TYPE software_config;
};

// The boot-loader record answering "*i"; h is the device's serial number.
struct BL {
    uint64_t h;
    uint16_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Second;
    uint8_t Sec100;
    uint8_t VerHi;
    uint8_t VerLo;
    uint8_t VerHW;
    uint8_t HW0;
    uint8_t HW1;
    uint8_t Software;
    uint8_t _reserved[234];
};

#pragma pack(pop)

namespace PelkorBits {
constexpr uint8_t ConfigHiWiFi = 5;
constexpr uint8_t ConfigHiGPRS = 6;
constexpr uint8_t ConfigLo64Mbit = 0;
constexpr uint8_t ConfigLo128Mbit = 1;
constexpr uint8_t ConfigLoBLE = 4;
constexpr uint8_t SoftwareCam = 1;
constexpr uint8_t SoftwareLogger = 2;
constexpr uint8_t SoftwarePayStation = 3;
} // namespace PelkorBits

static_assert(sizeof(PELKOR_TYPE) == 6);
static_assert(offsetof(PELKOR_TYPE, HW_Ver) == 2);
static_assert(offsetof(PELKOR_TYPE, config_hi) == 3);
static_assert(offsetof(PELKOR_TYPE, config_lo) == 4);
static_assert(offsetof(PELKOR_TYPE, software_config) == 5);

static_assert(sizeof(BL) == 256);
static_assert(offsetof(BL, Year) == 8);
static_assert(offsetof(BL, Month) == 10);
static_assert(offsetof(BL, Sec100) == 15);
static_assert(offsetof(BL, VerHi) == 16);
static_assert(offsetof(BL, VerHW) == 18);
static_assert(offsetof(BL, HW0) == 19);
static_assert(offsetof(BL, Software) == 21);
static_assert(offsetof(BL, _reserved) == 22);
