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

// What the last Connect found, kept in the three attach-error fields of TVigilPelkor for
// diagnosis only (no message is built from them); 0 where that step was not reached or passed.
namespace PelkorAttachCode {
inline constexpr int32_t None = 0;
inline constexpr int32_t NoStableAnswer = -1;
inline constexpr int32_t EepromUnreadable = -2;
inline constexpr int32_t StatusNotAck = -3;
inline constexpr int32_t IdentityIncomplete = -4;
inline constexpr int32_t SendFailed = -99;
} // namespace PelkorAttachCode

namespace VigilnavAttachCode {
inline constexpr int32_t None = 0;
inline constexpr int32_t NoAttachAnswer = -1;
inline constexpr int32_t AttachAnswerRefused = -2;
inline constexpr int32_t IdentityIncomplete = -3;
inline constexpr int32_t IdentityIncompleteAtSpeed = -4;
inline constexpr int32_t IdentityChangedAtSpeed = -5;
inline constexpr int32_t SpeedChangeRefused = -6;
} // namespace VigilnavAttachCode

// GeneralAttachError: the port's own open error (serial/PortOpenError.h), or this one.
namespace GeneralAttachCode {
inline constexpr int32_t CommandSpeedRefused = -7;
} // namespace GeneralAttachCode
