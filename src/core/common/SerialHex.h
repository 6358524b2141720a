#pragma once

#include <QString>

#include <cstdint>

// A device serial as it appears in file names and identifiers: 16 upper-case hexadecimal digits.
inline QString SerialHex(uint64_t serial)
{
    return QString::number(serial, 16).toUpper().rightJustified(16, QLatin1Char('0'));
}
