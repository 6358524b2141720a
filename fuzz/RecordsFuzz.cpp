// Position records in every form the program converts between (the 330-byte file record, the
// Pelkor camera record, the Vigilnav memory record), and the personal-position reader on a
// whole flash and settings-memory image.

#include "database/DisplayCam.h"
#include "records/Pic32.h"
#include "database/RecordConversions.h"
#include "device/EepromRules.h"
#include "device/VigilnavPelkor.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

template <typename T>
T Take(const uint8_t* data, size_t size)
{
    T value{};
    std::memcpy(&value, data, std::min(size, sizeof value));
    return value;
}

void Conversions(const uint8_t* data, size_t size)
{
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    const auto file = Take<FileRecord>(data, size);
    try {
        (void)DisplayCam(file, QLocale::c());
        (void)FileRecordToKameraPos(file);
        (void)MemPosToFileRecord(FileRecordToMemPos(file), now);
    } catch (const Pic32Error&) {
    }
    const auto camera = Take<KameraPos>(data, size);
    const FileRecord back = KameraPosToFileRecord(camera, now);
    (void)DisplayCam(camera, QLocale::c());
    try {
        (void)FileRecordToKameraPos(back);
    } catch (const Pic32Error&) {
    }
    try {
        (void)MemPosToFileRecord(Take<MemPos>(data, size), now);
    } catch (const Pic32Error&) {
    }
}

// The first 256 bytes are the settings memory (its checksums made good, so the reader gets past
// them: the settings-memory target covers those), the rest the flash.
void PersonalPositions(const uint8_t* data, size_t size, bool pelkor)
{
    constexpr uint32_t FlashSize = 64 * 1024;
    std::vector<uint8_t> eeprom(256, 0);
    std::copy_n(data, std::min<size_t>(size, eeprom.size()), eeprom.begin());
    if (pelkor)
        StampPelkorChecksums(std::span<uint8_t, PelkorImageSize>(eeprom.data(), PelkorImageSize), 0, 0, 256);
    std::vector<uint8_t> flash(FlashSize, 0xFF);
    if (size > eeprom.size())
        std::copy_n(data + eeprom.size(), std::min<size_t>(size - eeprom.size(), FlashSize), flash.begin());

    static TVigilPelkor device;
    device.IsPelkor = pelkor;
    device.IsVigilnav = !pelkor;
    device.IsCam = true;
    device.flashsize = FlashSize;
    device.eepromsize = pelkor ? 256 : 128;
    device.Identity.MaxCam = int32_t((FlashSize - 16) / 10);
    device.VerHi = 0;
    device.VerLo = 0;
    // Damaged records are the reader's to report: nothing may escape it, and what it lists can
    // be shown.
    if (!device.GetPersonalCams(1, flash.data(), eeprom.data()))
        return;
    QByteArray stream;
    (void)device.PersonalCamToStream(stream);
    for (const FileRecord& record : device.PersonalCamList)
        (void)DisplayCam(record, QLocale::c());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Conversions(data + 1, size - 1);
    PersonalPositions(data + 1, size - 1, (data[0] & 1) != 0);
    return 0;
}
