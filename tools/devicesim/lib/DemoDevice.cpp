#include "DemoDevice.h"

#include "DeviceEmulator.h"
#include "FlashMemory.h"
#include "PelkorDemoImage.h"

#include "records/PositionRecords.h"
#include "device/EepromRules.h"
#include "records/Pelkor.MapData.h"
#include "records/EepromData.h"

#include <QDateTime>

#include <cstring>
#include <stdexcept>

namespace devicesim {

namespace {

constexpr uint8_t SoftwareCamAndLogger = 0x06;
constexpr uint32_t SpareCameraSlots = 60;

KameraPos Personal(float lat, float lon, uint8_t speed, uint8_t bearing)
{
    return KameraPos{lat, lon, speed, uint8_t(bearing | 0x20)};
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
        FlashMemory& flash = Flash(state);
        PelkorDemoSpec spec;
        spec.Seed = 2024;
        spec.FlashSize = flash.Size();
        spec.LogBytes = flash.Size() / 16;
        spec.Cameras = 4000;
        spec.CameraSpareSlots = SpareCameraSlots;
        spec.ImageLength = flash.Size();
        flash.bytes = GeneratePelkorImage(spec);

        PelkorFlashMapState map;
        QString error;
        if (!ParsePelkorFlashMap(flash.bytes.data(), flash.Size(), map, error))
            throw std::runtime_error("the demo database has no valid map: " + error.toStdString());
        const MapDataStruct& cam = map.PelkorFlashRecord.Cam;
        const KameraPos personal[] = {Personal(57.70410f, 11.96840f, 50, 0x03), Personal(57.78100f, 14.15600f, 70, 0x02),
                                      Personal(59.32930f, 18.06860f, 40, 0x08)};
        std::memcpy(flash.bytes.data() + cam.Start + 10 * cam.Records, personal, sizeof personal);

        auto& eeprom = Identity(state).eeprom;
        EEPROM_data ee{};
        std::memcpy(&ee, eeprom.data(), std::min(eeprom.size(), sizeof ee));
        ee.PersonalCamPos = uint16_t(std::size(personal));
        const QDate installed = QDate::currentDate().addMonths(-2);
        ee.DB_Year = uint8_t(installed.year() - 2000);
        ee.DB_Month = uint8_t(installed.month());
        ee.DB_Day = uint8_t(installed.day());
        StampPelkorChecksums(ee._byte(), 2, 1, uint16_t(eeprom.size()));
        std::memcpy(eeprom.data(), &ee, std::min(eeprom.size(), sizeof ee));

        // Two weeks of the owner's trips, the last one still going on.
        InstallDriveLog(state, GenerateLogbook(DriveLogKind::Trips, QDateTime::currentDateTimeUtc()));
    });
}

} // namespace devicesim
