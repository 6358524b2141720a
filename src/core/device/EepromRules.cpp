/*
 * Checks and restamps the XOR checksums of a 256-byte Pelkor EEPROM image, and corrects a stored
 * last-position date. Validation always checks areas 1 and 2, and checks area 3 only for firmware
 * newer than 0.7. Stamping rewrites three or six areas, depending on the EEPROM size, and shortens
 * area 2 for firmware 0.6 and older. The date correction rebuilds the stored date and moves it
 * forward by the roll-over rule. It writes the date back only when it changed and the year byte
 * can hold it.
 */
#include "device/EepromRules.h"

#include "device/IdentityRules.h"

uint8_t XorChecksum(std::span<const uint8_t> image, int first, int last)
{
    // Seeded with 0xAA, and first and last are both inclusive, so area 1 {0, 30} folds 31 bytes
    // into the checksum stored at byte 31.
    uint8_t sum = 0xAA;
    for (int i = first; i <= last; ++i)
        sum ^= image[static_cast<size_t>(i)];
    return sum;
}

namespace {

bool areaValid(std::span<const uint8_t> image, const ChecksumArea& area)
{
    return XorChecksum(image, area.first, area.last) == image[static_cast<size_t>(area.checksumAt)];
}

bool newerThan(uint8_t VerHi, uint8_t VerLo, uint8_t minor)
{
    // Any VerHi other than 0 counts as newer; with minor 7, firmware 0.8 is newer and 0.7 is not.
    return VerHi != 0 || VerLo > minor;
}

} // namespace

bool PelkorChecksumsValid(std::span<const uint8_t, PelkorImageSize> image, uint8_t VerHi, uint8_t VerLo)
{
    if (!areaValid(image, PelkorChecksumAreas[0]) || !areaValid(image, PelkorChecksumAreas[1]))
        return false;
    return !newerThan(VerHi, VerLo, 7) || areaValid(image, PelkorChecksumAreas[2]);
}

void StampPelkorChecksums(std::span<uint8_t, PelkorImageSize> image, uint8_t VerHi, uint8_t VerLo, uint16_t eepromsize)
{
    // A 512-byte EEPROM (PelkorImageSize is 256) keeps all six areas; a smaller one keeps only the
    // first three.
    const int areas = eepromsize >= PelkorImageSize ? 6 : 3;
    for (int i = 0; i < areas; ++i) {
        ChecksumArea area = PelkorChecksumAreas[i];
        // Firmware 0.6 and older checksum area 2 over 32..62 only, so the byte at 95 then covers
        // fewer data bytes.
        if (i == 1 && !newerThan(VerHi, VerLo, 6))
            area.last = OldFirmwareArea2Last;
        image[static_cast<size_t>(area.checksumAt)] = XorChecksum(image, area.first, area.last);
    }
}

bool IsDate7168Bug(uint8_t yearByte, uint8_t month)
{
    return DeviceYear(yearByte) > 2059 && month == 3;
}

void CorrectDeviceDate(uint8_t& yearByte, uint8_t& month, uint8_t& day, const QDate& today)
{
    const QDateTime stored = DeviceDateTime(yearByte, month, day, 0, 0, 0);
    if (!stored.isValid())
        return;
    // The date only ever moves in whole 7168-day steps, so an unchanged date means no step
    // applied.
    const QDate moved = RollOverForward(stored, today).date();
    // Year bytes below 80 count from 2000; a year outside that window cannot be written back.
    if (moved == stored.date() || moved.year() < 2000 || moved.year() > 2079)
        return;
    yearByte = static_cast<uint8_t>(moved.year() - 2000);
    month = static_cast<uint8_t>(moved.month());
    day = static_cast<uint8_t>(moved.day());
}
