#pragma once

#include "device/VigilnavPelkor.h"
#include "records/LogBook.h"
#include "drivelog/LogDates.h"
#include "drivelog/LogRecords.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>

// Small hand-made logs. Every record is dated minutes after a fixed morning (UTC) well inside the
// present GPS week period of Now.
namespace logfix {

inline const QDateTime Now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
inline const QDateTime Morning(QDate(2026, 6, 10), QTime(7, 0), Qt::UTC);

// Göteborg and points measured from it.
constexpr float Lat = 57.70000f;
constexpr float Lon = 11.97000f;
constexpr float MetresPerDegreeLat = 111226.3f; // CalcDistance's sphere

inline DATETIME DeviceTime(const QDateTime& utc)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    return {uint8_t(d.year() - 2000), uint8_t(d.month()), uint8_t(d.day()), uint8_t(t.hour()), uint8_t(t.minute()), uint8_t(t.second())};
}

struct Rec {
    uint8_t rec;
    float north;   // metres north of (Lat, Lon)
    int seconds;   // after Morning
    float meter;   // trip meter
    uint8_t reason = 0;
    uint8_t travel = 0;
    uint8_t driver = 0;
};

inline LogBook Record(const Rec& r)
{
    LogBook b{};
    b.Pos = {Lat + r.north / MetresPerDegreeLat, Lon};
    b.Time = DeviceTime(Morning.addSecs(r.seconds));
    b.Distance = r.meter;
    b.Rec = r.rec;
    b.Reason = r.reason;
    b.Driver = r.driver;
    b.TravelType = r.travel;
    return b;
}

inline std::vector<LogBook> Records(std::initializer_list<Rec> list)
{
    std::vector<LogBook> out;
    for (const Rec& r : list)
        out.push_back(Record(r));
    return out;
}

inline QDateTime Local(int seconds)
{
    return Morning.addSecs(seconds).toLocalTime();
}

// Device objects that read a drive log from saved images of the flash and the settings memory,
// their clock at Now.
inline void PelkorLoggerFromImages(TVigilPelkor& ab, uint32_t flashsize, uint8_t verHi, uint8_t verLo, uint8_t configLo)
{
    ab.IsPelkor = true;
    ab.IsLogger = true;
    ab.flashsize = flashsize;
    ab.eepromsize = 512;
    ab.VerHi = verHi;
    ab.VerLo = verLo;
    ab.Pelkor_Type.config_lo.Data = configLo; // bit 1: the newer, 22-byte records
    ab.Now = [] { return Now; };
    ab.Today = [] { return Now.date(); };
}

inline void VigilnavLoggerFromImages(TVigilPelkor& ab)
{
    ab.IsVigilnav = true;
    ab.IsLogger = true;
    ab.flashsize = 264 * 2048;
    ab.eepromsize = 128;
    ab.Now = [] { return Now; };
    ab.Today = [] { return Now.date(); };
}

} // namespace logfix
