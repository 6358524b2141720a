/*
 * Converts between Windows-1252 bytes and QString, one UTF-16 unit per byte. Values outside
 * 0x80..0x9F pass straight through as in ISO 8859-1, and the 32-entry table covers that range in
 * both directions.
 */
#include "common/Windows1252.h"

#include <algorithm>
#include <array>

namespace {

// 0x80..0x9F: the only range where Windows-1252 differs from ISO 8859-1.
constexpr std::array<char16_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString FromWindows1252(const QByteArray& bytes)
{
    // Each byte yields exactly one UTF-16 unit, so the string is sized to the input and filled in
    // place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(HighControlRange[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray ToWindows1252(const QString& text)
{
    // One output byte per UTF-16 unit, so the buffer is sized to the text and every unit writes
    // exactly one byte.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool sameAsLatin1 = u < 0x80 || (u >= 0xA0 && u <= 0xFF);
        if (sameAsLatin1) {
            *out++ = static_cast<char>(u);
            continue;
        }
        // Any other unit is looked up in the table. Its position plus 0x80 is its byte, and a unit
        // not found there becomes '?'.
        const auto* found = std::find(HighControlRange.begin(), HighControlRange.end(), u);
        *out++ = found != HighControlRange.end() ? static_cast<char>(0x80 + (found - HighControlRange.begin())) : '?';
    }
    return bytes;
}
