/*
 * Turns device error flags and unexpected bytes into the Swedish texts shown to the user, and
 * decodes single hexadecimal digits.
 */
#include "device/FramingText.h"

namespace {

// Indexed by bit number, bit 0 first; the trailing blank separates the texts that
// PelkorErrorFlagsText joins.
const char* const FlagTexts[8] = {
    "Flashminnet svarar ej i tid ",
    "Skrivfel raporterat från flashminnet ",
    "Framing Error rapporterat av serieporten till GPS ",
    "Overrun Error rapporterat av serieporten till GPS ",
    "Ingen kontakt med eeprom ",
    "Ingen kontakt med flashminne ",
    "Fel vid programmering av programminnet ",
    "Flashminnet saknar giltig databas ",
};

} // namespace

QString PelkorErrorFlagsText(uint8_t flags)
{
    QString text;
    for (int bit = 0; bit < 8; ++bit) {
        // Flags 0x05 give the texts of bit 0 and bit 2, in that order.
        if (flags & (1u << bit))
            text += QString::fromUtf8(FlagTexts[bit]);
    }
    return text;
}

QString UnexpectedByteText(uint8_t byte)
{
    // Zero-padded to two digits, so 0x0A reads "0A".
    return QStringLiteral("Oväntat tecken i buffern, hex: ") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}
