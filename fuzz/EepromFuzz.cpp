// The settings-memory images of both families as the loaders take them from a buffer (a backup
// or the bytes a device sent): checksums, the date corrections and the derived fields.

#include "device/VigilnavPelkor.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::array<uint8_t, 512> image{};
    std::copy_n(data + 2, std::min<size_t>(size - 2, image.size()), image.begin());

    static TVigilPelkor device;
    device.Today = [] { return QDate(2026, 3, 15); };
    device.IsPelkor = true;
    device.IsVigilnav = false;
    device.eepromsize = (data[0] & 1) != 0 ? 256 : 128;
    device.VerHi = data[1] >> 4;
    device.VerLo = data[1] & 0x0F;
    (void)device.LoadPelkorEE((data[0] & 2) != 0, 1, image.data());

    device.IsPelkor = false;
    device.IsVigilnav = true;
    device.eepromsize = static_cast<uint16_t>(1 + data[0]);
    (void)device.LoadVigilnavEE(1, image.data());
    return 0;
}
