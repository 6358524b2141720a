#pragma once

#include <cstdint>

// The device object's protocol error codes, kept in TVigilPelkor::Error beside the Swedish text in
// ErrorString. Success paths leave both as they were.
namespace DeviceError {
inline constexpr int32_t None = 0;
inline constexpr int32_t PortNotOpened = -1;
inline constexpr int32_t NoAnswer = -4;
inline constexpr int32_t ShortAnswer = -5;
inline constexpr int32_t SendFailed = -6;
inline constexpr int32_t UnexpectedByte = -7;
inline constexpr int32_t DeviceReported = -8;
inline constexpr int32_t BadHex = -9;
} // namespace DeviceError
