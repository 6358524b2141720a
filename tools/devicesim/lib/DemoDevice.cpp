/*
 * Fills an emulated device's flash and settings memory with demo content, all inside the
 * emulator's WithState callback. A Vigilnav gets its existing header updated and packed MemPos
 * positions written right after it. A Pelkor gets a generated flash image whose map is parsed to
 * find the camera table, with the personal positions placed behind its cameras. Its EEPROM fields
 * are then updated and re-checksummed, and a drive log is installed.
 */
#include "DemoDevice.h"

#include "DeviceEmulator.h"
#include "FlashMemory.h"
#include "PelkorDemoImage.h"

#include "records/PositionRecords.h"
#include "device/EepromRules.h"
#include "records/Pelkor.MapData.h"
#include "records/EepromData.h"
#include "records/Pic32.h"
#include "records/VigilnavRecords.h"

#include <QDateTime>

#include <cstring>
#include <iterator>
#include <stdexcept>

namespace devicesim {

namespace {

constexpr uint8_t SoftwareCamAndLogger = 0x06;
// Free camera slots the generated image leaves after its cameras; the personal positions use the
// first of them.
constexpr uint32_t SpareCameraSlots = 60;

constexpr KameraPos DemoPersonal[] = {{57.70410f, 11.96840f, 50, 0x23}, {57.78100f, 14.15600f, 70, 0x22}, {59.32930f, 18.06860f, 40, 0x28}};

constexpr int VigilnavDemoCameras = 200;
constexpr uint8_t VigilnavPersonalFlag = 0x20;

// The memory type byte of the header: model 3's part, or the one of the two parts of an older unit
// its flash size says.
uint8_t VigilnavMemoryType(const DeviceState& state, const FlashMemory& flash)
{
    // An FTDI unit with 32768 bytes of flash gets 1; one with 65536 bytes gets 2.
    if (state.adapter != AdapterKind::Ftdi)
        return 5;
    return flash.Size() <= 32768 ? 1 : 2;
}

void FillDemoVigilnav(DeviceState& state)
{
    FlashMemory& flash = Flash(state);
    CFG header;
    // The header is copied out, edited and written back at the end, so every header field this
    // code does not set keeps what the flash already held.
    std::memcpy(&header, flash.bytes.data(), sizeof header);
    header.MemoryType = VigilnavMemoryType(state, flash);
    uint32_t at = sizeof header;
    // Writes at a running offset that starts just past the header; the flash must hold the header
    // plus 203 MemPos entries.
    auto put = [&](float lat, float lon, uint8_t flags, uint8_t speed) {
        const MemPos m{FloatToPic32(lat), FloatToPic32(lon), flags, speed};
        std::memcpy(flash.bytes.data() + at, &m, sizeof m);
        at += sizeof m;
    };
    // An older database along the west coast, then the owner's own positions behind it.
    for (int i = 0; i < VigilnavDemoCameras; ++i)
        put(56.0f + 0.01f * float(i), 12.5f + 0.005f * float(i % 40), uint8_t(1u << (i % 4)), uint8_t(50 + 10 * (i % 5)));
    // The personal flag is added to each position's low four flag bits.
    for (const KameraPos& own : DemoPersonal)
        put(own.lat, own.lon, uint8_t((own.flags & 0x0F) | VigilnavPersonalFlag), own.Speed);
    // 200 generated cameras plus 3 personal positions gives 203.
    header.MaxPos = uint16_t(VigilnavDemoCameras + std::size(DemoPersonal));
    std::memcpy(flash.bytes.data(), &header, sizeof header);
}

} // namespace

DeviceProfile DemoProfile()
{
    DeviceProfile profile;
    profile.configLo = ConfigLo128Mbit;
    profile.softwareConfig = SoftwareCamAndLogger;
    profile.serial = 0x0000DE3000C0FFEEull;
    return profile;
}

void FillDemoDevice(DeviceEmulator& emulator)
{
    emulator.WithState([](DeviceState& state) {
        if (state.family == Family::Vigilnav) {
            FillDemoVigilnav(state);
            return;
        }
        FlashMemory& flash = Flash(state);
        PelkorDemoSpec spec;
        spec.Seed = 2024;
        spec.FlashSize = flash.Size();
        // The log gets one sixteenth of the flash, and the image length equals the flash size, so
        // the new image replaces the flash whole.
        spec.LogBytes = flash.Size() / 16;
        spec.Cameras = 4000;
        spec.CameraSpareSlots = SpareCameraSlots;
        spec.ImageLength = flash.Size();
        flash.bytes = GeneratePelkorImage(spec);

        PelkorFlashMapState map;
        QString error;
        // Parsing the generated image both checks it and yields the camera table's start and
        // record count.
        if (!ParsePelkorFlashMap(flash.bytes.data(), flash.Size(), map, error))
            throw std::runtime_error("the demo database has no valid map: " + error.toStdString());
        const MapDataStruct& cam = map.PelkorFlashRecord.Cam;
        // Places the personal positions directly after the last camera record, counting 10 bytes
        // per record.
        std::memcpy(flash.bytes.data() + cam.Start + 10 * cam.Records, DemoPersonal, sizeof DemoPersonal);

        auto& eeprom = Identity(state).eeprom;
        EEPROM_data ee{};
        // Copies no more than either buffer holds, in both directions.
        std::memcpy(&ee, eeprom.data(), std::min(eeprom.size(), sizeof ee));
        ee.PersonalCamPos = uint16_t(std::size(DemoPersonal));
        // The database date is two months before today, with the year stored minus 2000, so 2025
        // becomes 25.
        const QDate installed = QDate::currentDate().addMonths(-2);
        ee.DB_Year = uint8_t(installed.year() - 2000);
        ee.DB_Month = uint8_t(installed.month());
        ee.DB_Day = uint8_t(installed.day());
        // The checksums are stamped again because the fields above changed.
        StampPelkorChecksums(ee._byte(), 2, 1, uint16_t(eeprom.size()));
        std::memcpy(eeprom.data(), &ee, std::min(eeprom.size(), sizeof ee));

        // Two weeks of the owner's trips, the last one still going on.
        InstallDriveLog(state, GenerateLogbook(DriveLogKind::Trips, QDateTime::currentDateTimeUtc()));
    });
}

} // namespace devicesim
