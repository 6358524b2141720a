// The drive-log reader on a saved flash and EEPROM image: the first byte picks the family, the
// record format and whether every slot is read; then 256 EEPROM bytes; the rest is the flash.
#include "device/EepromRules.h"
#include "device/VigilnavPelkor.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t Header = 1 + 256;
    if (size < Header + 162)
        return 0;
    TVigilPelkor ab;
    const uint8_t mode = data[0];
    ab.IsLogger = true;
    ab.IsPelkor = (mode & 1) == 0;
    ab.IsVigilnav = !ab.IsPelkor;
    ab.Pelkor_Type.config_lo.Data = (mode & 2) != 0 ? 0x02 : 0x00;
    ab.VerHi = 2;
    ab.VerLo = 1;
    ab.eepromsize = ab.IsPelkor ? 512 : 128;
    ab.Now = [] { return QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC); };
    ab.Today = [] { return QDate(2026, 6, 15); };
    std::vector<uint8_t> eeprom(data + 1, data + Header);
    // Valid checksums, so the reader gets past the settings memory to the log itself.
    if ((mode & 8) == 0)
        StampPelkorChecksums(std::span<uint8_t, PelkorImageSize>(eeprom.data(), PelkorImageSize), 2, 1, 512);
    const std::vector<uint8_t> flash(data + Header, data + size);
    ab.flashsize = static_cast<uint32_t>(flash.size());
    ab.DownloadLogger((mode & 4) != 0, 1, flash.data(), eeprom.data());
    return 0;
}
