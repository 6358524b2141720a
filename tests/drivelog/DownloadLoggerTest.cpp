/*
 * Checks DownloadLogger, which turns a flash image and an EEPROM image into trip records (lb) and
 * trips (LogData). The PelkorImage fixture builds a Pelkor with 1 MiB of flash whose last 64 KiB
 * hold the log, plus a flash map describing that area. Its EEPROM present state lies 9000 m north
 * of the start, 3000 s after Morning, with a trip counter of 15000. Tests store records, adjust
 * the map or EEPROM, and call Download. The last test reads a Vigilnav's image instead, with one
 * record per trip.
 */
#include "LogFixtures.h"

#include "PelkorImageBuilder.h"

#include "device/EepromRules.h"
#include "device/VigilnavPelkor.h"
#include "records/Pelkor.MapData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace logfix;

namespace {

constexpr uint32_t FlashSize = 1u << 20;
// The log area starts at 1048576 - 65536 = 983040.
constexpr uint32_t LogStart = FlashSize - 64 * 1024;

// A Pelkor with a drive log, read from a saved flash and EEPROM image.
class PelkorImage : public ::testing::Test {
public:
    PelkorImage()
    {
        PelkorLoggerFromImages(ab, FlashSize, 2, 1, 0x02);
        ee.lat = Lat + 9000 / MetresPerDegreeLat;
        ee.lon = Lon;
        const DATETIME t = DeviceTime(Morning.addSecs(3000));
        ee.Year = t.Year;
        ee.Month = t.Month;
        ee.Day = t.Day;
        ee.Hour = t.Hour;
        ee.Minute = t.Minute;
        ee.Second = t.Second;
        ee.LogTrip = 15000;
        // Capacity in 22-byte slots: 65536 / 22 = 2978 records.
        SetMap(LogStart, FlashSize - 1, (FlashSize - LogStart) / 22);
    }

    void SetMap(uint32_t start, uint32_t stop, uint32_t records)
    {
        const std::vector<uint8_t> map = PelkorImageBuilder().FixedArea(1, start, stop, records).Build(PelkorFlashMapSize);
        std::copy(map.begin(), map.end(), flash.begin());
    }

    void Store(const std::vector<uint8_t>& bytes, uint32_t at = LogStart)
    {
        std::copy(bytes.begin(), bytes.end(), flash.begin() + at);
    }

    static std::vector<uint8_t> Bytes(const std::vector<LogBook>& records)
    {
        std::vector<uint8_t> out(records.size() * sizeof(LogBook));
        std::memcpy(out.data(), records.data(), out.size());
        return out;
    }

    int32_t Download(bool includeAll = false)
    {
        // Stamps the EEPROM checksums first, so changes a test makes to ee still pass the check.
        StampPelkorChecksums(ee._byte(), 2, 1, 512);
        return ab.DownloadLogger(includeAll, 1, flash.data(), ee._byte().data());
    }

    TVigilPelkor ab;
    EEPROM_data ee{};
    std::vector<uint8_t> flash = std::vector<uint8_t>(FlashSize, 0xFF);
};

// A finished trip followed by a start with no end yet.
const std::vector<LogBook> TwoTrips = Records({{LogRec::Start, 0, 0, 1000}, {LogRec::End, 3000, 600, 5000}, {LogRec::Start, 3000, 1200, 5000}});

TEST_F(PelkorImage, PresentStateEndsTheTripInProgress)
{
    Store(Bytes(TwoTrips));
    ee.LoggerCount = 3;
    // Three records plus an end made from the present state give four entries and two trips. The
    // second trip's 10000 is the EEPROM's 15000 less the 5000 its start carries.
    ASSERT_EQ(Download(), 2);
    EXPECT_EQ(ab.lb_size, 4u);
    ASSERT_EQ(ab.LogData.size(), 2u);
    EXPECT_EQ(ab.LogData[1].SlutTid, Local(3000));
    EXPECT_FLOAT_EQ(ab.LogData[1].Distance, 10000.0f);
    EXPECT_NEAR(ab.LogData[1].SlutLat, ee.lat, 1e-6);
    EXPECT_EQ(ab.lb[3].Rec, LogRec::End);
}

TEST_F(PelkorImage, OlderRecordsAreConverted)
{
    // A zero config selects the older record layout, which is converted on download.
    ab.Pelkor_Type.config_lo.Data = 0;
    std::vector<uint8_t> bytes;
    const uint8_t events[] = {0x14, 0x17, 0x2D}; // start (new place, business), end (parked), passage (private)
    for (size_t i = 0; i < TwoTrips.size(); ++i) {
        OldLogBook old{};
        old.Pos = TwoTrips[i].Pos;
        old.Distance = TwoTrips[i].Distance;
        old.Time = TwoTrips[i].Time;
        old.Event = events[i];
        const auto* b = reinterpret_cast<const uint8_t*>(&old);
        bytes.insert(bytes.end(), b, b + sizeof old);
    }
    Store(bytes);
    ee.LoggerCount = 3;
    ASSERT_EQ(Download(), 1); // the passage point is no start: the present state stays alone
    ASSERT_EQ(ab.lb_size, 4u);
    EXPECT_EQ(ab.lb[0].Rec, LogRec::Start);
    EXPECT_EQ(ab.lb[0].Reason, 9);
    EXPECT_EQ(ab.lb[0].TravelType, LogTravel::Business);
    EXPECT_EQ(ab.lb[1].Reason, 3);
    EXPECT_EQ(ab.lb[2].Rec, LogRec::Passage);
    EXPECT_EQ(ab.lb[2].Reason, 7);
    EXPECT_EQ(ab.lb[2].TravelType, LogTravel::Private);
    EXPECT_EQ(ab.lb[3].Rec, LogRec::End); // the present state, written as event 6
    EXPECT_FLOAT_EQ(ab.lb[3].Distance, 15000.0f);
}

TEST_F(PelkorImage, RefusesCountsTheAreaCannotHold)
{
    Store(Bytes(TwoTrips));
    ee.LoggerCount = 3;
    // Each map breaks one bound: a capacity of 2 below the count of 3, two slots holding fewer
    // records than claimed, and an end beyond the flash. Each gives -4 and an empty lb.
    SetMap(LogStart, FlashSize - 1, 2);
    EXPECT_EQ(Download(), -4) << "more records than the area's capacity";
    SetMap(LogStart, LogStart + 2 * 22 - 1, 100);
    EXPECT_EQ(Download(), -4) << "records beyond the area's end";
    SetMap(LogStart, FlashSize + 4096, 100);
    EXPECT_EQ(Download(), -4) << "an area running off the flash";
    EXPECT_EQ(ab.lb_size, 0u);
}

TEST_F(PelkorImage, EmptyAndUnreadableLogs)
{
    // With LoggerCount still 0 there is nothing to read, which gives -3.
    EXPECT_EQ(Download(), -3);
    ee.LoggerCount = 3;
    StampPelkorChecksums(ee._byte(), 2, 1, 512);
    // Flipped after stamping and read with DownloadLogger directly, since Download would stamp it
    // again; the result is -2.
    ee.checksum ^= 1;
    EXPECT_EQ(ab.DownloadLogger(false, 1, flash.data(), ee._byte().data()), -2);
    ab.IsLogger = false;
    EXPECT_EQ(Download(), -1);
    // IsLogger is still false here, so -6 is checked before -1.
    ab.IsPelkor = false;
    EXPECT_EQ(Download(), -6);
}

TEST_F(PelkorImage, DateFaultInTheRecords)
{
    std::vector<LogBook> records = TwoTrips;
    // A bad date in a record, or in the EEPROM in the next test, gives -100. The record case also
    // sets Date7168Bug and leaves lb empty.
    records[1].Time = {61, 3, 2, 7, 10, 0};
    Store(Bytes(records));
    ee.LoggerCount = 3;
    EXPECT_EQ(Download(), -100);
    EXPECT_TRUE(ab.Date7168Bug);
    EXPECT_TRUE(ab.lb.empty());
}

TEST_F(PelkorImage, DateFaultInTheSettingsMemory)
{
    Store(Bytes(TwoTrips));
    ee.LoggerCount = 3;
    ee.Year = 62;
    ee.Month = 3;
    EXPECT_EQ(Download(), -100);
}

TEST_F(PelkorImage, IncludeAllReadsEverySlotInTimeOrder)
{
    // Records written out of time order among erased slots: only dated ones are kept, sorted.
    std::vector<LogBook> records = Records({{LogRec::End, 3000, 600, 5000}, {LogRec::Start, 0, 0, 1000}});
    // Records go at slots 5 and 6 of a ten-slot map, with the end before the start.
    Store(Bytes(records), LogStart + 5 * 22);
    SetMap(LogStart, FlashSize - 1, 10);
    // includeAll scans every slot, skips erased ones and sorts the rest by time, then adds the
    // present state last.
    ASSERT_EQ(Download(true), 1);
    ASSERT_EQ(ab.lb_size, 3u);
    EXPECT_EQ(ab.lb[0].Rec, LogRec::Start);
    EXPECT_EQ(ab.lb[1].Rec, LogRec::End);
    EXPECT_FLOAT_EQ(ab.lb[2].Distance, 15000.0f); // the present state, latest
}

// A Vigilnav's log from its image: one record per trip, the last one completed by the EEPROM.
TEST(VigilnavImage, LastTripEndsWhereTheDeviceIs)
{
    TVigilPelkor ab;
    VigilnavLoggerFromImages(ab);
    std::vector<uint8_t> flash(ab.flashsize, 0xFF);
    VigilnavLogBook trips[2]{};
    for (int i = 0; i < 2; ++i) {
        const DATETIME s = DeviceTime(Morning.addSecs(3600 * i));
        const DATETIME e = DeviceTime(Morning.addSecs(3600 * i + 1200));
        trips[i].Start = {Lat, Lon};
        trips[i].StartYear = s.Year, trips[i].StartMonth = s.Month, trips[i].StartDay = s.Day;
        trips[i].StartHour = s.Hour, trips[i].StartMinute = s.Minute;
        trips[i].End = {Lat + 0.05f, Lon};
        trips[i].EndYear = e.Year, trips[i].EndMonth = e.Month, trips[i].EndDay = e.Day;
        trips[i].EndHour = e.Hour, trips[i].EndMinute = e.Minute;
        trips[i].Distance = 7000;
    }
    // StartLog counts 16-byte units, so the two trips go at byte 16000.
    std::memcpy(flash.data() + 1000 * 16, trips, sizeof trips);
    VIGILNAVEE_STRUCT ee{};
    ee.StartLog = 1000;
    ee.NumLog = 2;
    ee.LastLat = Lat + 0.1f;
    ee.LastLon = Lon;
    const DATETIME last = DeviceTime(Morning.addSecs(3600 + 2400));
    ee.LastYear = last.Year, ee.LastMonth = last.Month, ee.LastDay = last.Day, ee.LastHour = last.Hour, ee.LastMinute = last.Minute;
    ee.TripLog = 13000;
    std::vector<uint8_t> eeprom(128, 0);
    std::memcpy(eeprom.data(), &ee, sizeof ee);

    // The last trip's end is replaced by the EEPROM's last time, its last position and trip
    // counter 13000; a Vigilnav fills LogData only.
    ASSERT_EQ(ab.DownloadLogger(false, 1, flash.data(), eeprom.data()), 2);
    EXPECT_EQ(ab.LogData[1].SlutTid, Local(3600 + 2400));
    EXPECT_FLOAT_EQ(ab.LogData[1].Distance, 13000.0f);
    EXPECT_NEAR(ab.LogData[1].SlutLat, Lat + 0.1f, 1e-6);
    EXPECT_TRUE(ab.lb.empty());

    // The last 16-byte unit leaves no room for two trips, which gives -5; with no trips the result
    // is -3.
    ee.StartLog = uint16_t(ab.flashsize / 16 - 1); // runs off the flash
    std::memcpy(eeprom.data(), &ee, sizeof ee);
    EXPECT_EQ(ab.DownloadLogger(false, 1, flash.data(), eeprom.data()), -5);
    ee.NumLog = 0;
    std::memcpy(eeprom.data(), &ee, sizeof ee);
    EXPECT_EQ(ab.DownloadLogger(false, 1, flash.data(), eeprom.data()), -3);
}

} // namespace
