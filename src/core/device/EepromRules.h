#pragma once

#include <QDate>

#include <cstdint>
#include <span>

// The Pelkor EEPROM image's six XOR checksums and the last-position date correction, on plain
// bytes so they hold for images from a device and from files alike.

constexpr int PelkorImageSize = 256;

struct ChecksumArea {
    int first;      // first data byte
    int last;       // last data byte
    int checksumAt; // the byte holding 0xAA XOR the data bytes
};

// Areas 1 to 6 in order. Area 2 is shorter (32..62) when written by firmware 0.6 or older.
constexpr ChecksumArea PelkorChecksumAreas[6] = {
    {0, 30, 31}, {32, 94, 95}, {96, 126, 127}, {128, 158, 159}, {160, 222, 223}, {224, 254, 255},
};
constexpr int OldFirmwareArea2Last = 62;

uint8_t XorChecksum(std::span<const uint8_t> image, int first, int last);

// Areas 1 and 2 always, area 3 for firmware newer than 0.7. Areas 4 to 6 are not the reader's
// concern: they are only kept consistent on writing.
bool PelkorChecksumsValid(std::span<const uint8_t, PelkorImageSize> image, uint8_t VerHi, uint8_t VerLo);

// Recomputes the checksums a device of this firmware and EEPROM size keeps.
void StampPelkorChecksums(std::span<uint8_t, PelkorImageSize> image, uint8_t VerHi, uint8_t VerLo, uint16_t eepromsize);

// The date fault of some devices: a last-position date in March of a year after 2059.
bool IsDate7168Bug(uint8_t yearByte, uint8_t month);

// Moves a last-position date (year byte, month, day) past the GNSS week roll-over in 7168-day
// steps, relative to today. Bytes naming no real date, or a result the year byte cannot hold, are
// left as they are.
void CorrectDeviceDate(uint8_t& yearByte, uint8_t& month, uint8_t& day, const QDate& today);
