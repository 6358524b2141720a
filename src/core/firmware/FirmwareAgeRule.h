#pragma once

#include <cstdint>

// The firmware age rule applied each time a device has been identified. It only ever warns.

// VerHi x 256 + VerLo, the form the vendor's minimum versions are written in.
constexpr int FirmwareVersionNumber(uint8_t verHi, uint8_t verLo)
{
    return verHi * 256 + verLo;
}

// serverAnswer is what the vendor's server said about this Pelkor's firmware: 1 acceptable,
// 0 too old, negative when it gave no answer. Only without an answer does the control file's
// minimum count (-1 when the key is missing, which never warns); a test build ("a" or "b") then
// counts as the version before its own.
bool PelkorFirmwareTooOld(int serverAnswer, int versionNumber, char buildKind, int minimum);

// For an updateable Vigilnav only the control file's minimum counts.
bool VigilnavFirmwareTooOld(int versionNumber, int minimum);

// The first two flash bytes of a Vigilnav that still name an image staged by an installation that
// never finished (personal or general).
bool IsStagedImageMarker(uint8_t first, uint8_t second);
