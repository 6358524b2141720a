#pragma once

#include <QString>

#include <cstdint>

// Flash addresses in messages and listings: six upper-case hexadecimal digits, zero-padded.
inline QString FlashAddressText(uint32_t address)
{
    return QStringLiteral("%1").arg(address, 6, 16, QLatin1Char('0')).toUpper();
}
