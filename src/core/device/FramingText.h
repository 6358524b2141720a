#pragma once

#include <QString>

#include <cstdint>

// The texts of the set bits of a Pelkor error-flags byte, bit 0 first, each ending in one blank;
// empty when no bit is set.
QString PelkorErrorFlagsText(uint8_t flags);

// "Oväntat tecken i buffern, hex: " and the byte as two upper-case hexadecimal digits.
QString UnexpectedByteText(uint8_t byte);

// The value of a hexadecimal digit of either case, or -1.
int HexDigitValue(char ch);
