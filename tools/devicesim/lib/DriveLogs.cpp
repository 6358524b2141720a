#include "DriveLogs.h"

#include "DemoDrivePlaces.h"
#include "DeviceProfile.h"
#include "FlashMemory.h"
#include "PelkorImageBuilder.h"

#include "common/Geodesy.h"
#include "device/EepromRules.h"
#include "drivelog/LogRecords.h"
#include "records/Pelkor.MapData.h"
#include "records/EepromData.h"
#include "records/VigilnavRecords.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

namespace devicesim {

namespace {

namespace Reason {
constexpr uint8_t FromGps = 1;
constexpr uint8_t Parked = 3;
constexpr uint8_t Backup = 5;
constexpr uint8_t TollStation = 7;
constexpr uint8_t Button = 8;
constexpr uint8_t NewPlace = 9;
} // namespace Reason

constexpr uint8_t Private = 2;
constexpr uint8_t Business = 1;
constexpr qint64 RollOverDays = 7168;

struct Spot {
    float lat;
    float lon;
};

Spot At(const char* key)
{
    const DemoDrivePlace& place = DemoDrivePlaceNamed(key);
    return {place.Lat, place.Lon};
}

// The toll stations on the roads the demo drives.
const Spot Tingstad{57.72410f, 11.98650f};
const Spot Kallebäck{57.68350f, 12.02600f};

DATETIME DeviceTime(const QDateTime& utc)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    const int year = d.year();
    return {uint8_t(year >= 2000 ? year - 2000 : year - 1900), uint8_t(d.month()), uint8_t(d.day()),
            uint8_t(t.hour()),    uint8_t(t.minute()),  uint8_t(t.second())};
}

// The same, for code outside this file's helpers, where the profile's DeviceTime is also in view.
DATETIME DeviceTimeOf(const QDateTime& utc)
{
    return DeviceTime(utc);
}

// Writes records as a car with the device drives: the trip meter and the clock run on with the
// distance between the places.
class LogWriter {
public:
    explicit LogWriter(const QDateTime& nowUtc)
        : Now(nowUtc)
    {
    }

    // Parks the car until the given day (days before now) and time of day.
    LogWriter& Day(int daysAgo, int hour, int minute)
    {
        Clock = QDateTime(Now.date().addDays(-daysAgo), QTime(hour, minute), Qt::UTC);
        return *this;
    }
    LogWriter& Start(Spot where, uint8_t travel, uint8_t driver, uint8_t reason = Reason::NewPlace)
    {
        Here = where;
        Travel = travel;
        Driver = driver;
        return Write(LogRec::Start, reason);
    }
    // Drives on to where, taking the road's usual time, and writes a record there.
    LogWriter& DriveTo(Spot where, uint8_t rec = LogRec::End, uint8_t reason = Reason::Parked)
    {
        const float straight = CalcDistance(Here.lat, Here.lon, where.lat, where.lon);
        const float road = straight * 1.28f + 350.0f;
        Meter += road;
        Clock = Clock.addSecs(qint64(road / 1000.0f * 60.0f) + 120); // about 60 km/h with a start
        Here = where;
        return Write(rec, reason);
    }
    LogWriter& Seconds(int seconds)
    {
        Clock = Clock.addSecs(seconds);
        return *this;
    }
    LogWriter& Metres(float metres)
    {
        Meter += metres;
        return *this;
    }
    LogWriter& TravelType(uint8_t travel)
    {
        Travel = travel;
        return *this;
    }
    // A record with every field as given, for the implausible ones.
    LogWriter& Raw(LogBook record)
    {
        Log.Records.push_back(record);
        return *this;
    }
    LogWriter& Write(uint8_t rec, uint8_t reason)
    {
        Log.Records.push_back(Record(rec, reason));
        return *this;
    }
    LogBook Record(uint8_t rec, uint8_t reason) const
    {
        LogBook r{};
        r.Pos = {Here.lat, Here.lon};
        r.Time = DeviceTime(Clock);
        r.Distance = Meter;
        r.Rec = rec;
        r.Reason = reason;
        r.Driver = Driver;
        r.TravelType = Travel;
        return r;
    }
    // The device is now where the last record put it, after driving on to where.
    Logbook Finish(Spot where)
    {
        const float straight = CalcDistance(Here.lat, Here.lon, where.lat, where.lon);
        Meter += straight * 1.28f + 350.0f;
        Clock = Clock.addSecs(qint64(straight * 1.28f / 1000.0f * 60.0f) + 120);
        Here = where;
        Log.Present = Record(LogRec::End, 0);
        return Log;
    }

    QDateTime Now;
    QDateTime Clock;
    Spot Here{};
    float Meter = 12480.0f;
    uint8_t Travel = 0;
    uint8_t Driver = 1;
    Logbook Log;
};

// Two weeks of an owner's driving. The newest trip is still going on.
Logbook Trips(const QDateTime& now)
{
    LogWriter w(now);
    w.Day(13, 6, 40).Start(At("hem"), Private, 1).DriveTo(At("kontor"));
    w.Day(13, 8, 15).Start(At("kontor"), Business, 1).DriveTo(At("kund-boras"));
    w.Day(13, 12, 30).Start(At("kund-boras"), Business, 1).DriveTo(At("kontor"));
    w.Day(13, 15, 45).Start(At("kontor"), Private, 1).DriveTo(At("hem"));
    // Through a toll station: the passage ends one trip and starts the next.
    w.Day(11, 7, 5).Start(At("hem"), Business, 1).DriveTo(Tingstad, LogRec::Passage, Reason::TollStation).DriveTo(At("lager-kungalv"));
    // The device stored the second passage twice, three seconds apart.
    w.Day(11, 10, 20).Start(At("lager-kungalv"), Business, 1).DriveTo(Tingstad, LogRec::Passage, Reason::TollStation);
    w.Seconds(3).Metres(20.0f).Write(LogRec::Passage, Reason::TollStation);
    w.DriveTo(Kallebäck, LogRec::Passage, Reason::TollStation).DriveTo(At("kontor"));
    // The driver's button: the customer visit in Ulricehamn splits the day's trip.
    w.Day(10, 6, 10).Start(At("hem"), Business, 1).DriveTo(At("kund-ulricehamn"), LogRec::Manual, Reason::Button);
    w.DriveTo(At("kund-jonkoping"));
    w.Day(10, 16, 30).Start(At("kund-jonkoping"), Private, 1).DriveTo(At("hotell-jonkoping"));
    // A backup end point: the device lost power before it could write the real one.
    w.Day(9, 7, 0).Start(At("hotell-jonkoping"), Business, 1).DriveTo(At("kund-ulricehamn"));
    w.Day(9, 9, 45).Start(At("kund-ulricehamn"), Business, 1).DriveTo(At("hem"), LogRec::End, Reason::Backup);
    w.Day(6, 9, 0).Start(At("hem"), Private, 2, Reason::FromGps).DriveTo(At("sommarstuga"));
    w.Day(4, 14, 0).Start(At("sommarstuga"), Private, 2).DriveTo(At("affar"));
    w.Day(4, 14, 40).Start(At("affar"), Private, 2).DriveTo(At("hem"));
    w.Day(2, 6, 45).Start(At("hem"), Private, 1).DriveTo(At("kontor"));
    w.Day(2, 8, 30).Start(At("kontor"), Business, 1).DriveTo(At("kund-boras"));
    w.Day(2, 13, 0).Start(At("kund-boras"), Business, 1).DriveTo(At("kontor"));
    w.Day(1, 15, 30).Start(At("kontor"), Private, 1);
    return w.Finish(At("hem"));
}

// Good trips with the implausible records the program must reject between them.
Logbook Faults(const QDateTime& now)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    LogWriter w(now);
    w.Day(8, 7, 0).Start(At("hem"), Private, 1);
    w.Log.Records.front().Rec = LogRec::End; // an end point with no start before it
    w.Day(8, 7, 30).Start(At("hem"), Private, 1).DriveTo(At("kontor"));
    w.Day(8, 9, 0).Start(Spot{0.5f, 0.7f}, Business, 1).DriveTo(At("kund-boras"));
    w.Day(8, 15, 0).Start(At("kund-boras"), Business, 1);
    w.Log.Records.back().Distance = NaN;
    w.DriveTo(At("kontor"));
    LogBook badDate = w.Record(LogRec::Start, Reason::NewPlace);
    badDate.Time.Month = 13;
    w.Raw(badDate).DriveTo(At("hem"));
    // 800 m on the meter between points 2 km apart.
    w.Day(7, 8, 0).Start(At("hem"), Private, 1);
    LogBook shortMeter = w.Record(LogRec::End, Reason::Parked);
    shortMeter.Pos = {At("hem").lat + 0.018f, At("hem").lon};
    shortMeter.Distance += 800.0f;
    w.Seconds(300).Raw(shortMeter);
    w.DriveTo(At("affar"));
    // A second end after the first.
    w.Day(7, 10, 0).Start(At("affar"), Private, 1).DriveTo(At("hem"));
    w.Seconds(60).Write(LogRec::End, Reason::Parked);
    // A start dated before the previous trip's end.
    w.Day(7, 9, 0).Start(At("hem"), Private, 1).DriveTo(At("kontor"));
    w.Day(6, 8, 0).Start(At("kontor"), Business, 1).DriveTo(At("kund-ulricehamn"));
    w.Day(5, 8, 0).Start(At("kund-ulricehamn"), Business, 1);
    return w.Finish(At("kontor"));
}

// The receiver lost count of the GPS weeks halfway: the newer records, and the present state,
// are dated one period early.
Logbook RollOver(const QDateTime& now)
{
    Logbook log = Trips(now);
    const QDateTime cut(now.date().addDays(-7), QTime(0, 0), Qt::UTC);
    const auto early = [&](LogBook& r) {
        const QDateTime t(QDate(2000 + r.Time.Year, r.Time.Month, r.Time.Day), QTime(r.Time.Hour, r.Time.Minute, r.Time.Second), Qt::UTC);
        if (t >= cut)
            r.Time = DeviceTime(t.addDays(-RollOverDays));
    };
    for (LogBook& r : log.Records)
        early(r);
    early(log.Present);
    return log;
}

Logbook DateFault(const QDateTime& now)
{
    LogWriter w(now);
    w.Clock = QDateTime(QDate(2061, 3, 2), QTime(7, 0), Qt::UTC);
    w.Start(At("hem"), Private, 1).DriveTo(At("kontor"));
    w.Clock = w.Clock.addSecs(3600);
    w.Start(At("kontor"), Private, 1);
    Logbook log = w.Finish(At("hem"));
    // The settings memory kept a sound date; only the records show the fault.
    log.Present.Time = DeviceTime(now.addSecs(-3600));
    return log;
}

// The older record form: the event code that gives back the record's type and reason.
uint8_t OldEvent(uint8_t rec, uint8_t reason)
{
    static const std::map<std::pair<uint8_t, uint8_t>, uint8_t> events = {
        {{0, 0}, 0}, {{0, 4}, 1},  {{0, 12}, 2}, {{0, 11}, 3}, {{0, 9}, 4}, {{1, 0}, 6},  {{1, 3}, 7},
        {{1, 5}, 8}, {{1, 10}, 9}, {{1, 1}, 10}, {{3, 8}, 12}, {{2, 7}, 13},
    };
    const auto found = events.find({rec, reason});
    if (found != events.end())
        return found->second;
    return rec == LogRec::Start ? 4 : 7; // the nearest kind the older form has
}

template <class Record>
void Append(std::vector<uint8_t>& out, const Record& record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), bytes, bytes + sizeof record);
}

constexpr uint32_t VigilnavLogUnit = 16;
constexpr uint32_t VigilnavHeader = 16;
constexpr uint32_t CameraRecord = 10;

} // namespace

Logbook DriveOn(const Logbook& log, int trips)
{
    Logbook on = log;
    LogBook here = log.Present;
    // A trip still going on ends where the device stands now, before the next one starts.
    if (!on.Records.empty() && on.Records.back().Rec != LogRec::End) {
        LogBook end = here;
        end.Rec = LogRec::End;
        end.Reason = Reason::Parked;
        on.Records.push_back(end);
    }
    QDateTime clock = QDateTime(QDate(2000 + here.Time.Year, here.Time.Month, here.Time.Day),
                                QTime(here.Time.Hour, here.Time.Minute, here.Time.Second), Qt::UTC);
    constexpr float NorthDegrees = 0.02f; // about 2.2 km
    constexpr float DrivenMetres = 2500.0f;
    for (int i = 0; i < trips; ++i) {
        LogBook start = here;
        clock = clock.addSecs(300);
        start.Time = DeviceTimeOf(clock);
        start.Rec = LogRec::Start;
        start.Reason = Reason::NewPlace;
        start.TravelType = Business;
        start.Driver = 1;
        LogBook end = start;
        clock = clock.addSecs(900);
        end.Pos.lat += NorthDegrees;
        end.Time = DeviceTimeOf(clock);
        end.Distance += DrivenMetres;
        end.Rec = LogRec::End;
        end.Reason = Reason::Parked;
        on.Records.push_back(start);
        on.Records.push_back(end);
        here = end;
    }
    on.Present = here;
    on.Present.Time = DeviceTimeOf(clock.addSecs(60));
    return on;
}

Logbook KeepNewest(const Logbook& log, size_t records)
{
    Logbook kept = log;
    if (kept.Records.size() > records)
        kept.Records.erase(kept.Records.begin(), kept.Records.end() - std::ptrdiff_t(records));
    return kept;
}

std::optional<DriveLogKind> DriveLogKindNamed(const QString& name)
{
    static const std::map<QString, DriveLogKind> kinds = {
        {QStringLiteral("resor"), DriveLogKind::Trips},
        {QStringLiteral("fel"), DriveLogKind::Faults},
        {QStringLiteral("veckoskifte"), DriveLogKind::RollOver},
        {QStringLiteral("mars2060"), DriveLogKind::DateFault},
    };
    const auto found = kinds.find(name);
    return found == kinds.end() ? std::nullopt : std::optional<DriveLogKind>(found->second);
}

Logbook GenerateLogbook(DriveLogKind kind, const QDateTime& nowUtc)
{
    const QDateTime now = nowUtc.toUTC();
    switch (kind) {
    case DriveLogKind::Trips: return Trips(now);
    case DriveLogKind::Faults: return Faults(now);
    case DriveLogKind::RollOver: return RollOver(now);
    case DriveLogKind::DateFault: return DateFault(now);
    }
    throw std::invalid_argument("unknown logbook");
}

std::vector<uint8_t> EncodePelkorLog(const std::vector<LogBook>& records, bool newerFormat)
{
    std::vector<uint8_t> out;
    for (const LogBook& r : records) {
        if (newerFormat) {
            Append(out, r);
            continue;
        }
        OldLogBook old{};
        old.Pos = r.Pos;
        old.Distance = r.Distance;
        old.Time = r.Time;
        old.Event = uint8_t((r.TravelType << 4) | OldEvent(r.Rec, r.Reason));
        Append(out, old);
    }
    return out;
}

std::vector<uint8_t> EncodeVigilnavLog(const Logbook& log)
{
    std::vector<uint8_t> out;
    LogBook start{};
    bool open = false;
    const auto store = [&](const LogBook& from, const LogBook& end) {
        VigilnavLogBook v{};
        v.Start = from.Pos;
        v.StartYear = from.Time.Year;
        v.StartMonth = from.Time.Month;
        v.StartDay = from.Time.Day;
        v.StartHour = from.Time.Hour;
        v.StartMinute = from.Time.Minute;
        v.End = end.Pos;
        v.EndYear = end.Time.Year;
        v.EndMonth = end.Time.Month;
        v.EndDay = end.Time.Day;
        v.EndHour = end.Time.Hour;
        v.EndMinute = end.Time.Minute;
        v.Distance = end.Distance - from.Distance;
        Append(out, v);
    };
    for (const LogBook& r : log.Records) {
        // A Vigilnav keeps whole trips only: passage and manual points are driven through.
        if (r.Rec == LogRec::Passage || r.Rec == LogRec::Manual)
            continue;
        if (r.Rec == LogRec::Start) {
            start = r;
            open = true;
            continue;
        }
        if (!open)
            continue;
        store(start, r);
        open = false;
    }
    // The trip going on is stored as it started; the device's present state completes it.
    if (open)
        store(start, start);
    return out;
}

void InstallDriveLog(DeviceState& state, const Logbook& log)
{
    FlashMemory& flash = Flash(state);
    auto& eeprom = Identity(state).eeprom;
    const LogBook& now = log.Present;
    if (state.family == Family::Pelkor) {
        const bool newerFormat = (state.pelkorIdentity[4] & 0x02) != 0;
        const uint32_t recordSize = newerFormat ? sizeof(LogBook) : sizeof(OldLogBook);
        PelkorFlashMapState map;
        QString error;
        if (!ParsePelkorFlashMap(flash.bytes.data(), flash.Size(), map, error) || !map.PelkorFlashRecord.Log.InUse) {
            const uint32_t logBytes = flash.Size() / 16;
            const std::vector<uint8_t> image =
                PelkorImageBuilder().FixedArea(PelkorArea::Log, flash.Size() - logBytes, flash.Size() - 1).Build(PelkorFlashMapSize);
            std::copy(image.begin(), image.end(), flash.bytes.begin());
            if (!ParsePelkorFlashMap(flash.bytes.data(), flash.Size(), map, error))
                throw std::runtime_error("drive log map: " + error.toStdString());
        }
        // The area's capacity in records of this device's format.
        for (FlashMapEntry& entry : map.PelkorFlashMap)
            if (entry.AreaType == PelkorArea::Log)
                entry.Data.Records = (entry.Data.Stop - entry.Data.Start + 1) / recordSize;
        if (!StorePelkorFlashMap(flash.bytes.data(), flash.Size(), map, error))
            throw std::runtime_error("drive log map: " + error.toStdString());
        const MapDataStruct& area = map.PelkorFlashRecord.Log;
        const std::vector<uint8_t> bytes = EncodePelkorLog(log.Records, newerFormat);
        if (bytes.size() > area.Stop - area.Start + 1)
            throw std::runtime_error("the drive log does not fit its area");
        std::copy(bytes.begin(), bytes.end(), flash.bytes.begin() + area.Start);

        EEPROM_data ee{};
        std::memcpy(&ee, eeprom.data(), std::min(eeprom.size(), sizeof ee));
        ee.LoggerCount = uint16_t(log.Records.size());
        ee.lat = now.Pos.lat;
        ee.lon = now.Pos.lon;
        ee.LogTrip = now.Distance;
        ee.Year = now.Time.Year;
        ee.Month = now.Time.Month;
        ee.Day = now.Time.Day;
        ee.Hour = now.Time.Hour;
        ee.Minute = now.Time.Minute;
        ee.Second = now.Time.Second;
        StampPelkorChecksums(ee._byte(), state.pelkorIdentity[0], state.pelkorIdentity[1], uint16_t(eeprom.size()));
        std::memcpy(eeprom.data(), &ee, std::min(eeprom.size(), sizeof ee));
        return;
    }

    if (eeprom.size() < sizeof(VIGILNAVEE_STRUCT))
        throw std::runtime_error("a Vigilnav without EEPROM keeps no drive log");
    VIGILNAVEE_STRUCT ee{};
    std::memcpy(&ee, eeprom.data(), sizeof ee);
    const std::vector<uint8_t> bytes = EncodeVigilnavLog(log);
    const uint32_t cameras = VigilnavHeader + uint32_t{ee.MaxPos} * CameraRecord;
    const uint32_t startUnit = (cameras + VigilnavLogUnit - 1) / VigilnavLogUnit;
    const uint32_t start = std::min(startUnit * VigilnavLogUnit, uint32_t(flash.Size() - bytes.size()) / VigilnavLogUnit * VigilnavLogUnit);
    std::copy(bytes.begin(), bytes.end(), flash.bytes.begin() + start);
    ee.StartLog = uint16_t(start / VigilnavLogUnit);
    ee.NumLog = uint16_t(bytes.size() / sizeof(VigilnavLogBook));
    ee.LastLat = now.Pos.lat;
    ee.LastLon = now.Pos.lon;
    ee.LastYear = now.Time.Year;
    ee.LastMonth = now.Time.Month;
    ee.LastDay = now.Time.Day;
    ee.LastHour = now.Time.Hour;
    ee.LastMinute = now.Time.Minute;
    ee.TripLog = now.Distance;
    std::memcpy(eeprom.data(), &ee, sizeof ee);
}

void ProtectDriveLog(DeviceState& state, uint16_t pin)
{
    auto& eeprom = Identity(state).eeprom;
    EEPROM_data ee{};
    std::memcpy(&ee, eeprom.data(), std::min(eeprom.size(), sizeof ee));
    ee.flags8.Set(FLAGS8_TYPE::LogNeedsPin, true);
    ee.pin = pin;
    StampPelkorChecksums(ee._byte(), state.pelkorIdentity[0], state.pelkorIdentity[1], uint16_t(eeprom.size()));
    std::memcpy(eeprom.data(), &ee, std::min(eeprom.size(), sizeof ee));
}

} // namespace devicesim
