/*
 * Formats a device serial as zero-padded hexadecimal or as the owner-facing text, and parses that
 * text back, refusing anything that is not purely digits.
 */
#include "common/DeviceSerial.h"

namespace {

bool AllDigits(QStringView text, int base)
{
    for (const QChar c : text) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimal && !(base == 16 && hex))
            return false;
    }
    // Empty text is refused, so a bare "0x" or an empty string does not parse.
    return !text.isEmpty();
}

} // namespace

QString DeviceSerial::Hex() const
{
    // For example 255 gives "00000000000000FF".
    return QStringLiteral("%1").arg(FNumber, 16, 16, QLatin1Char('0')).toUpper();
}

QString DeviceSerial::Text(bool vigilnav) const
{
    return vigilnav ? QString::number(FNumber) : QStringLiteral("0x") + Hex();
}

std::optional<DeviceSerial> DeviceSerial::Parse(const QString& text)
{
    // Only a lowercase "0x" prefix is recognised; "0X1F" is read as decimal and refused because of
    // the X.
    const bool hex = text.startsWith(QLatin1String("0x"));
    const QStringView digits = hex ? QStringView(text).mid(2) : QStringView(text);
    // Up to 16 hex digits always fit in 64 bits; a decimal value above 64 bits is caught by ok
    // below.
    if (!AllDigits(digits, hex ? 16 : 10) || (hex && digits.size() > 16))
        return std::nullopt;
    bool ok = false;
    const uint64_t number = digits.toULongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    return DeviceSerial(number);
}
