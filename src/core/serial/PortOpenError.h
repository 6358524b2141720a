#pragma once

#include <cstdint>

// Why the last attempt to open the port failed, kept in TSolcom::AttachError (0: it opened, or
// was open already). For diagnosis only: no message is built from it.
namespace PortOpenError {
inline constexpr int32_t None = 0;
inline constexpr int32_t NoAdapter = -1;
inline constexpr int32_t OpenFailed = -2;
inline constexpr int32_t AttributesUnreadable = -4;
inline constexpr int32_t AttributesRefused = -5;
inline constexpr int32_t LineSpeedRefused = -8;
} // namespace PortOpenError
