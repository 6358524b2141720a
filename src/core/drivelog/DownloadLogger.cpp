/*
 * Reads a device's drive log, either from the device or from given flash and EEPROM images, into
 * LogBook records (lb) and trips (LogData). DownloadLogger clears the previous results and picks
 * the Pelkor or Vigilnav path. Each path loads the EEPROM, reads its log records from flash, adds
 * the device's present state as the end of the log, and hands the records to a trip builder.
 * Negative results are the Result codes; any other result is the builder's trip count. Date7168Bug
 * is carried into and out of each LogDateCheck, and a date fault turns a result into DateFault.
 */
#include "device/VigilnavPelkor.h"

#include "drivelog/LogRecords.h"
#include "drivelog/TripBuilder.h"

namespace {

// The log's flash address is StartLog times 16, so StartLog 0x100 means address 0x1000.
constexpr uint32_t VigilnavLogUnit = 16; // StartLog counts 16-byte units

namespace Result {
constexpr int32_t NoDriveLog = -1;
constexpr int32_t EepromUnreadable = -2;
constexpr int32_t Empty = -3;
constexpr int32_t BadLogArea = -4;
constexpr int32_t FlashUnreadable = -5;
constexpr int32_t UnknownFamily = -6;
constexpr int32_t DateFault = -100;
} // namespace Result

// The EEPROM's current position, time and trip distance become the record that closes the log.
template <class Record>
void SetPresentState(Record& record, const EEPROM_data& ee)
{
    record.Pos = {ee.lat, ee.lon};
    record.Time = {ee.Year, ee.Month, ee.Day, ee.Hour, ee.Minute, ee.Second};
    record.Distance = ee.LogTrip;
}

// The newer (128 Mbit) layout is read as LogBook. The older one is read as OldLogBook and
// converted after its own present-state record is appended, so that record goes through the same
// conversion.
std::vector<LogBook> PelkorRecords(const std::vector<uint8_t>& bytes, bool newerFormat, const EEPROM_data& ee)
{
    if (newerFormat) {
        std::vector<LogBook> records = RecordsFromBytes<LogBook>(bytes);
        LogBook present{};
        SetPresentState(present, ee);
        present.Rec = LogRec::End;
        records.push_back(present);
        return records;
    }
    std::vector<OldLogBook> old = RecordsFromBytes<OldLogBook>(bytes);
    OldLogBook present{};
    SetPresentState(present, ee);
    present.Event = OldLogPresentStateEvent;
    old.push_back(present);
    std::vector<LogBook> records;
    records.reserve(old.size());
    for (const OldLogBook& r : old)
        records.push_back(ConvertOldLogBook(r));
    return records;
}

} // namespace

int32_t TVigilPelkor::DownloadLogger(bool IncludeAll)
{
    return DownloadLogger(IncludeAll, FromDevice, nullptr, nullptr);
}

// Results are cleared first, so a failed download leaves no earlier log or stale date fault
// behind.
int32_t TVigilPelkor::DownloadLogger(bool IncludeAll, uint8_t Source, const uint8_t* FlashBuffer, const uint8_t* EeBuffer)
{
    Date7168Bug = false;
    lb.clear();
    lb.shrink_to_fit();
    lb_size = 0;
    LogData.clear();
    if (IsPelkor)
        return DownloadPelkorLogger(IncludeAll, Source, FlashBuffer, EeBuffer);
    if (IsVigilnav)
        return DownloadVigilnavLogger(Source, FlashBuffer, EeBuffer);
    return Result::UnknownFamily;
}

bool TVigilPelkor::ReadLogBytes(uint8_t Source, const uint8_t* FlashBuffer, uint32_t address, std::vector<uint8_t>& bytes)
{
    // Checked in 64 bits so address plus length cannot wrap. An image is read up to flashsize
    // bytes, so it must be at least that long.
    if (uint64_t{address} + bytes.size() > flashsize)
        return false;
    if (Source != FromDevice) {
        if (FlashBuffer == nullptr)
            return false;
        std::copy_n(FlashBuffer + address, bytes.size(), bytes.begin());
        return true;
    }
    return ReadFlash(address, static_cast<uint32_t>(bytes.size()), bytes.data());
}

int32_t TVigilPelkor::DownloadPelkorLogger(bool IncludeAll, uint8_t Source, const uint8_t* FlashBuffer, const uint8_t* EeBuffer)
{
    if (!IsLogger)
        return Result::NoDriveLog;
    if (!LoadPelkorEE(true, Source, EeBuffer))
        return Result::EepromUnreadable;
    if (Date7168Bug)
        return Result::DateFault;
    // An empty log needs nothing from the flash, not even the map.
    if (!IncludeAll && PelkorEE.LoggerCount == 0)
        return Result::Empty;
    if (!LoadPelkorFlashMap(Source, FlashBuffer))
        return Result::BadLogArea;

    const MapDataStruct& area = PelkorFlashRecord.Log;
    // IncludeAll reads every slot of the log area, not just the count the EEPROM reports.
    const uint32_t n = IncludeAll ? area.Records : PelkorEE.LoggerCount;
    if (n == 0)
        return Result::Empty;
    if (!area.InUse || n > area.Records || area.Stop < area.Start)
        return Result::BadLogArea;
    const bool newerFormat = GetBit(Pelkor_Type.config_lo.Data, PelkorBits::ConfigLo128Mbit);
    const uint64_t bytesNeeded = uint64_t{n} * (newerFormat ? sizeof(LogBook) : sizeof(OldLogBook));
    // The area is inclusive: Start 0x1000 and Stop 0x1FFF hold 4096 bytes. n records of the chosen
    // size must fit in it and within the flash.
    if (bytesNeeded > uint64_t{area.Stop} - area.Start + 1 || uint64_t{area.Start} + bytesNeeded > flashsize)
        return Result::BadLogArea;

    std::vector<uint8_t> bytes(bytesNeeded);
    if (!ReadLogBytes(Source, FlashBuffer, area.Start, bytes))
        return Result::FlashUnreadable;
    std::vector<LogBook> records = PelkorRecords(bytes, newerFormat, PelkorEE);

    if (IncludeAll) {
        // Every slot of the area was read: only records with a real time are kept, in time order.
        LogDateCheck dates(Now());
        std::vector<LogBook> kept;
        std::vector<qint64> times;
        kept.reserve(records.size());
        times.reserve(records.size());
        for (LogBook& r : records) {
            QDateTime at;
            if (dates.GoodDateTime(r.Time.Year, r.Time.Month, r.Time.Day, r.Time.Hour, r.Time.Minute, r.Time.Second, at)) {
                kept.push_back(r);
                times.push_back(at.toMSecsSinceEpoch());
            }
        }
        // A fault seen while filtering survives for LogBookToLogData, which seeds its check with
        // this flag.
        Date7168Bug = Date7168Bug || dates.Date7168Bug;
        SortLogBookByTime(kept, times);
        records.swap(kept);
    }
    lb = std::move(records);
    lb_size = static_cast<uint32_t>(lb.size());

    const int32_t trips = LogBookToLogData(lb, lb_size);
    // A date fault found while building trips discards the records and replaces the trip count
    // with DateFault.
    if (Date7168Bug) {
        lb.clear();
        lb_size = 0;
        return Result::DateFault;
    }
    return trips;
}

int32_t TVigilPelkor::DownloadVigilnavLogger(uint8_t Source, const uint8_t* FlashBuffer, const uint8_t* EeBuffer)
{
    if (!IsLogger)
        return Result::NoDriveLog;
    if (!LoadVigilnavEE(Source, EeBuffer))
        return Result::EepromUnreadable;
    // Nothing is read from flash for an empty log. Otherwise NumLog is at least one, so there is
    // always a last record to complete.
    if (VigilnavEE.NumLog == 0)
        return Result::Empty;
    std::vector<uint8_t> bytes(size_t{VigilnavEE.NumLog} * sizeof(VigilnavLogBook));
    if (!ReadLogBytes(Source, FlashBuffer, uint32_t{VigilnavEE.StartLog} * VigilnavLogUnit, bytes))
        return Result::FlashUnreadable;
    std::vector<VigilnavLogBook> records = RecordsFromBytes<VigilnavLogBook>(bytes);

    // The newest trip ends where the device last was.
    VigilnavLogBook& last = records.back();
    // The stored records do not carry the newest trip's end, so it is taken from the EEPROM's last
    // position, time and trip distance.
    last.End = {VigilnavEE.LastLat, VigilnavEE.LastLon};
    last.EndYear = VigilnavEE.LastYear;
    last.EndMonth = VigilnavEE.LastMonth;
    last.EndDay = VigilnavEE.LastDay;
    last.EndHour = VigilnavEE.LastHour;
    last.EndMinute = VigilnavEE.LastMinute;
    last.Distance = VigilnavEE.TripLog;

    LogDateCheck dates(Now());
    // Brackets the builder's status lines so they are added as one update.
    StatusBeginUpdate();
    const int32_t trips = BuildVigilnavTrips(records, dates, LogData, [this](const QString& line) { AddStatus(line); });
    StatusEndUpdate();
    AutoAdjustDateTime = dates.AutoAdjustDateTime;
    BadDate = dates.BadDate;
    GoodDate = dates.GoodDate;
    Date7168Bug = Date7168Bug || dates.Date7168Bug;
    return trips;
}

// Builds trips from at most logmax records. The date check starts from the current Date7168Bug,
// and its results, that flag included, are copied back.
int32_t TVigilPelkor::LogBookToLogData(std::vector<LogBook>& records, uint32_t logmax)
{
    LogDateCheck dates(Now());
    dates.Date7168Bug = Date7168Bug;
    const size_t count = std::min<size_t>(logmax, records.size());
    StatusBeginUpdate();
    const int32_t trips = BuildPelkorTrips(std::span<LogBook>(records).first(count), dates, LogData,
                                           [this](const QString& line) { AddStatus(line); });
    StatusEndUpdate();
    AutoAdjustDateTime = dates.AutoAdjustDateTime;
    BadDate = dates.BadDate;
    GoodDate = dates.GoodDate;
    Date7168Bug = dates.Date7168Bug;
    return trips;
}

bool TVigilPelkor::GoodDateTime(uint8_t& Year, uint8_t& Month, uint8_t& Day, uint8_t& Hour, uint8_t& Minute,
                                uint8_t& Second, QDateTime& DateTime)
{
    LogDateCheck dates(Now());
    dates.Date7168Bug = Date7168Bug;
    const bool good = dates.GoodDateTime(Year, Month, Day, Hour, Minute, Second, DateTime);
    Date7168Bug = dates.Date7168Bug;
    AutoAdjustDateTime = dates.AutoAdjustDateTime;
    // The bad and good dates are copied only when the check chose to adjust times automatically.
    if (AutoAdjustDateTime) {
        BadDate = dates.BadDate;
        GoodDate = dates.GoodDate;
    }
    return good;
}

// Clears only the EEPROM's counts; the flash records stay. Returns false for a device without a
// drive log, an unknown family, or an EEPROM that cannot be loaded.
bool TVigilPelkor::DeleteLoggerData()
{
    if (!IsLogger)
        return false;
    if (IsPelkor) {
        if (!LoadPelkorEE(true))
            return false;
        PelkorEE.LoggerCount = 0;
        PelkorEE.UploadedLogs = 0;
        return SavePelkorEE();
    }
    if (IsVigilnav) {
        if (!LoadVigilnavEE())
            return false;
        VigilnavEE.NumLog = 0;
        return SaveVigilnavEE();
    }
    return false;
}
