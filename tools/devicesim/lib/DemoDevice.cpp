#include "DemoDevice.h"

#include "DeviceEmulator.h"
#include "FlashMemory.h"
#include "PelkorDemoImage.h"
#include "PelkorImageBuilder.h"

#include "database/PositionRecords.h"
#include "device/EepromRules.h"
#include "flash/Pelkor.MapData.h"
#include "settings/EepromData.h"

#include <QDateTime>

#include <cstring>
#include <stdexcept>

namespace devicesim {

namespace {

constexpr uint8_t ConfigLo128Mbit = 0x02;
constexpr uint8_t SoftwareCamAndLogger = 0x06;
constexpr uint32_t SpareCameraSlots = 60;

struct Stop {
    float lat;
    float lon;
    uint8_t rec;    // 0 start, 1 end, 2 passage
    uint8_t reason; // 1 start-up with GPS, 3 parked, 7 toll station
    int minutes;    // since the trip's day began at 07:00
    float metres;   // trip meter
};

// Three days of driving around Gothenburg, one of them on to Jönköping through a toll station.
const Stop Trips[][3] = {
    {{57.7089f, 11.9746f, 0, 1, 0, 10200.0f}, {57.6536f, 12.0186f, 1, 3, 14, 18900.0f}, {}},
    {{57.6536f, 12.0186f, 0, 1, 0, 18900.0f}, {57.7210f, 12.9401f, 2, 7, 52, 81500.0f}, {57.7826f, 14.1618f, 1, 3, 121, 162300.0f}},
    {{57.7826f, 14.1618f, 0, 1, 0, 162300.0f}, {57.7089f, 11.9746f, 1, 3, 135, 312800.0f}, {}},
};

std::vector<uint8_t> LogRecord(const Stop& s, const QDateTime& at)
{
    std::vector<uint8_t> r;
    PutFloat(r, s.lat);
    PutFloat(r, s.lon);
    const QDate d = at.date();
    const QTime t = at.time();
    for (int v : {d.year() - 2000, d.month(), d.day(), t.hour(), t.minute(), t.second()})
        r.push_back(uint8_t(v));
    PutFloat(r, s.metres);
    r.insert(r.end(), {s.rec, s.reason, 1, 0});
    return r;
}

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

        // The trips ended over the last three days; the device is where the last one ended.
        const MapDataStruct& log = map.PelkorFlashRecord.Log;
        uint32_t at = log.Start;
        uint16_t records = 0;
        QDateTime last;
        for (int day = 0; day < 3; ++day) {
            const QDateTime morning(QDate::currentDate().addDays(day - 3), QTime(7, 0), Qt::UTC);
            for (const Stop& stop : Trips[day]) {
                if (stop.lat == 0.0f)
                    continue;
                last = morning.addSecs(60 * stop.minutes);
                const auto bytes = LogRecord(stop, last);
                std::copy(bytes.begin(), bytes.end(), flash.bytes.begin() + at);
                at += uint32_t(bytes.size());
                ++records;
            }
        }

        auto& eeprom = Identity(state).eeprom;
        EEPROM_data ee{};
        std::memcpy(&ee, eeprom.data(), std::min(eeprom.size(), sizeof ee));
        ee.PersonalCamPos = uint16_t(std::size(personal));
        ee.LoggerCount = records;
        ee.lat = Trips[2][1].lat;
        ee.lon = Trips[2][1].lon;
        ee.LogTrip = Trips[2][1].metres;
        ee.Year = uint8_t(last.date().year() - 2000);
        ee.Month = uint8_t(last.date().month());
        ee.Day = uint8_t(last.date().day());
        ee.Hour = uint8_t(last.time().hour());
        ee.Minute = uint8_t(last.time().minute());
        ee.Second = 0;
        const QDate installed = QDate::currentDate().addMonths(-2);
        ee.DB_Year = uint8_t(installed.year() - 2000);
        ee.DB_Month = uint8_t(installed.month());
        ee.DB_Day = uint8_t(installed.day());
        StampPelkorChecksums(ee._byte(), 2, 1, uint16_t(eeprom.size()));
        std::memcpy(eeprom.data(), &ee, std::min(eeprom.size(), sizeof ee));
    });
}

} // namespace devicesim
