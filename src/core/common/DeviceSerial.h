#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// A device's serial number: the 64-bit number of a Pelkor's boot-loader record, or a Vigilnav's
// CheckNum. The number 1 stands for a serial that could not be read (neither family attached, or
// a Pelkor whose record did not arrive); no catalogue is built for it.
class DeviceSerial {
public:
    static constexpr uint64_t UnknownNumber = 1;

    constexpr DeviceSerial() = default;
    constexpr explicit DeviceSerial(uint64_t number)
        : FNumber(number)
    {
    }

    constexpr uint64_t Number() const { return FNumber; }
    constexpr bool IsKnown() const { return FNumber != UnknownNumber; }
    constexpr bool operator==(const DeviceSerial&) const = default;

    // 16 upper-case hexadecimal digits with leading zeros: file names and the vendor's server.
    QString Hex() const;
    // As the owner sees it and the settings file keeps it: decimal for a Vigilnav, "0x" and Hex()
    // for a Pelkor.
    QString Text(bool vigilnav) const;
    // Reads either form of Text back: "0x" with 1 to 16 hexadecimal digits, or decimal digits
    // within 64 bits. Nothing else (no blanks, no sign).
    static std::optional<DeviceSerial> Parse(const QString& text);

private:
    uint64_t FNumber = UnknownNumber;
};
