// Drive logs read from flash and settings images written out byte by byte from the record tables,
// not through the record types: the emulator writes its logs with those types, so an offset wrong
// in both would otherwise go unnoticed.
//
// The same day in every form: a trip from (57.5, 12.25) at 07:30 to (57.75, 12.25) at 08:05 with
// the trip meter going from 1500 to 33500 m, and a trip starting there at 16:00 that the device's
// present state (back at 57.5 at 16:40, meter 65500) ends. Floats, little-endian:
//   57.5 = 00 00 66 42   57.75 = 00 00 67 42   12.25 = 00 00 44 41
//   1500 = 00 80 BB 44   32000 = 00 00 FA 46   33500 = 00 DC 02 47   65500 = 00 DC 7F 47

#include "LogFixtures.h"

#include "device/VigilnavPelkor.h"
#include "drivelog/LogRecords.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QDateTime At(int hour, int minute)
{
    return QDateTime(QDate(2026, 6, 10), QTime(hour, minute), Qt::UTC);
}

struct Trip {
    float startLat, slutLat;
    QDateTime start, slut;
    float distance;
    uint8_t travel;
    uint32_t driver;
};

void ExpectTrips(const TVigilPelkor& ab, const std::vector<Trip>& trips)
{
    ASSERT_EQ(ab.LogData.size(), trips.size());
    for (size_t i = 0; i < trips.size(); ++i) {
        const LoggerDataStruct& got = ab.LogData[i];
        const Trip& want = trips[i];
        EXPECT_EQ(got.StartLat, want.startLat) << i;
        EXPECT_EQ(got.StartLon, 12.25f) << i;
        EXPECT_EQ(got.SlutLat, want.slutLat) << i;
        EXPECT_EQ(got.SlutLon, 12.25f) << i;
        EXPECT_EQ(got.StartTid, want.start) << i;
        EXPECT_EQ(got.SlutTid, want.slut) << i;
        EXPECT_EQ(got.Distance, want.distance) << i;
        EXPECT_EQ(got.TravelType, want.travel) << i;
        EXPECT_EQ(got.UserID, want.driver) << i;
        EXPECT_FALSE(got.KnappPunkt) << i;
    }
}

// ---- Pelkor ----

constexpr uint32_t PelkorFlash = 0x100000;
constexpr uint32_t LogArea = 0x0F0000;

// A map of one area: the drive log, 0x0F0000..0x0FFFFF, room for 2978 records (0x0BA2).
const std::vector<uint8_t> LogOnlyMap = {0x01, 0x01, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xFF, 0x0F, 0xA2, 0x0B, 0x00};

// Newer records, 22 bytes: lat, lon, year month day hour minute second, trip meter, record type,
// reason, driver, travel type.
const std::vector<uint8_t> NewerRecords = {
    0x00, 0x00, 0x66, 0x42, 0x00, 0x00, 0x44, 0x41, 0x1A, 0x06, 0x0A, 0x07, 0x1E, 0x00,
    0x00, 0x80, 0xBB, 0x44, 0x00, 0x09, 0x01, 0x02, // start, new place, driver 1, private
    0x00, 0x00, 0x67, 0x42, 0x00, 0x00, 0x44, 0x41, 0x1A, 0x06, 0x0A, 0x08, 0x05, 0x00,
    0x00, 0xDC, 0x02, 0x47, 0x01, 0x03, 0x01, 0x02, // end, parked
    0x00, 0x00, 0x67, 0x42, 0x00, 0x00, 0x44, 0x41, 0x1A, 0x06, 0x0A, 0x10, 0x00, 0x00,
    0x00, 0xDC, 0x02, 0x47, 0x00, 0x09, 0x01, 0x01, // start, business
};

// Older records, 19 bytes: lat, lon, trip meter, the six time bytes, then travel type (high four
// bits) and event code (low four): 4 is a start at a new place, 7 an end after standing still.
const std::vector<uint8_t> OlderRecords = {
    0x00, 0x00, 0x66, 0x42, 0x00, 0x00, 0x44, 0x41, 0x00, 0x80, 0xBB, 0x44, 0x1A, 0x06, 0x0A, 0x07, 0x1E, 0x00, 0x24,
    0x00, 0x00, 0x67, 0x42, 0x00, 0x00, 0x44, 0x41, 0x00, 0xDC, 0x02, 0x47, 0x1A, 0x06, 0x0A, 0x08, 0x05, 0x00, 0x27,
    0x00, 0x00, 0x67, 0x42, 0x00, 0x00, 0x44, 0x41, 0x00, 0xDC, 0x02, 0x47, 0x1A, 0x06, 0x0A, 0x10, 0x00, 0x00, 0x14,
};

// The settings image: last position 57.5, 12.25 at 2026-06-10 16:40:00 (1A 06 0A 10 28 00) at
// byte 0, SpeedType unknown (FF FF) at 8, LogTrip 65500 at 20, LoggerCount 3 at 26. Checksum 1 is
// AA^66^42^44^41^FF^FF^1A^06^0A^10^28^DC^7F^47^03 = 42; areas 2 and 3 hold zeros, so AA.
std::vector<uint8_t> PelkorSettings()
{
    std::vector<uint8_t> ee(256, 0x00);
    const std::vector<uint8_t> area1 = {
        0x00, 0x00, 0x66, 0x42, 0x00, 0x00, 0x44, 0x41, 0xFF, 0xFF, 0x1A, 0x06, 0x0A, 0x10, 0x28, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0xDC, 0x7F, 0x47, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x42,
    };
    std::copy(area1.begin(), area1.end(), ee.begin());
    ee[95] = 0xAA;
    ee[127] = 0xAA;
    return ee;
}

struct PelkorLog {
    const char* what;
    uint8_t configLo; // bit 1: the newer records
    const std::vector<uint8_t>* records;
    uint32_t driver;  // the older records carry none
    friend void PrintTo(const PelkorLog& c, std::ostream* os) { *os << c.what; }
};

class PelkorLogVectors : public testing::TestWithParam<PelkorLog> {};

TEST_P(PelkorLogVectors, ReadsTheTripsFromTheImages)
{
    const PelkorLog& c = GetParam();
    TVigilPelkor ab;
    logfix::PelkorLoggerFromImages(ab, PelkorFlash, 1, 8, c.configLo);
    std::vector<uint8_t> flash(PelkorFlash, 0xFF);
    std::copy(LogOnlyMap.begin(), LogOnlyMap.end(), flash.begin());
    std::copy(c.records->begin(), c.records->end(), flash.begin() + LogArea);
    const std::vector<uint8_t> ee = PelkorSettings();

    ASSERT_EQ(ab.DownloadLogger(false, 1, flash.data(), ee.data()), 2);

    ExpectTrips(ab, {{57.5f, 57.75f, At(7, 30), At(8, 5), 32000.0f, 2, c.driver},
                     {57.75f, 57.5f, At(16, 0), At(16, 40), 32000.0f, 1, c.driver}});
    ASSERT_EQ(ab.lb_size, 4u);
    EXPECT_EQ(ab.lb[0].Reason, 9);
    EXPECT_EQ(ab.lb[1].Rec, LogRec::End);
    EXPECT_EQ(ab.lb[1].Reason, 3);
    EXPECT_EQ(ab.lb[3].Rec, LogRec::End) << "the present state";
}

INSTANTIATE_TEST_SUITE_P(Formats, PelkorLogVectors,
                         testing::Values(PelkorLog{"Newer", 0x02, &NewerRecords, 1},
                                         PelkorLog{"Older", 0x00, &OlderRecords, 0}),
                         [](const testing::TestParamInfo<PelkorLog>& p) { return p.param.what; });

TEST(PelkorLogVectors, EveryEventCodeOfTheOlderRecords)
{
    struct Case {
        uint8_t event, rec, reason;
    };
    const Case cases[] = {
        {0, 0, 0},  {1, 0, 4},   {2, 0, 12}, {3, 0, 11}, {4, 0, 9},  {5, 0, 0},  {6, 1, 0},  {7, 1, 3},
        {8, 1, 5},  {9, 1, 10},  {10, 1, 1}, {11, 1, 0}, {12, 3, 8}, {13, 2, 7}, {14, 0, 0}, {15, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(OlderRecords.begin(), OlderRecords.begin() + 19);
        bytes[18] = uint8_t(0xB0 | c.event);
        OldLogBook old;
        std::memcpy(&old, bytes.data(), sizeof old);
        const LogBook converted = ConvertOldLogBook(old);
        EXPECT_EQ(converted.Rec, c.rec) << int(c.event);
        EXPECT_EQ(converted.Reason, c.reason) << int(c.event);
        EXPECT_EQ(converted.TravelType, 0x0B) << int(c.event);
        EXPECT_EQ(converted.Driver, 0) << int(c.event);
        EXPECT_EQ(converted.Distance, 1500.0f);
        EXPECT_EQ(converted.Time.Minute, 30);
    }
}

// ---- Vigilnav ----

// The settings image (its first 45 bytes mean something): ID 0x12345678, the year most
// significant byte first (07 EA), StartLog 0x0100 at 18 (the log at 0x1000), NumLog 2 at 20,
// LastLat/LastLon at 24 and 28, the last time at 32 (1A 06 0A 10 28), TripLog 32000 at 37.
std::vector<uint8_t> VigilnavSettings()
{
    std::vector<uint8_t> ee(128, 0x00);
    const std::vector<uint8_t> record = {
        0x78, 0x56, 0x34, 0x12, 0x07, 0xEA, 0x06, 0x0A, 0x10, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x40, 0x9C, 0x00, 0x01, 0x02, 0x00, 0x50, 0x12, 0x00, 0x00, 0x66, 0x42, 0x00, 0x00,
        0x44, 0x41, 0x1A, 0x06, 0x0A, 0x10, 0x28, 0x00, 0x00, 0xFA, 0x46, 0x00, 0x00, 0x00, 0x00,
    };
    std::copy(record.begin(), record.end(), ee.begin());
    return ee;
}

// One trip a record, 30 bytes: start lat, lon, year month day hour minute; end likewise; distance.
// The last record's end is still erased flash: the device fills it in from its settings.
const std::vector<uint8_t> VigilnavTripRecords = {
    0x00, 0x00, 0x66, 0x42, 0x00, 0x00, 0x44, 0x41, 0x1A, 0x06, 0x0A, 0x07, 0x1E,
    0x00, 0x00, 0x67, 0x42, 0x00, 0x00, 0x44, 0x41, 0x1A, 0x06, 0x0A, 0x08, 0x05, 0x00, 0x00, 0xFA, 0x46,
    0x00, 0x00, 0x67, 0x42, 0x00, 0x00, 0x44, 0x41, 0x1A, 0x06, 0x0A, 0x10, 0x00,
};

TEST(VigilnavLogVectors, ReadsTheTripsFromTheImages)
{
    TVigilPelkor ab;
    logfix::VigilnavLoggerFromImages(ab);
    std::vector<uint8_t> flash(ab.flashsize, 0xFF);
    std::copy(VigilnavTripRecords.begin(), VigilnavTripRecords.end(), flash.begin() + 0x1000);
    const std::vector<uint8_t> ee = VigilnavSettings();

    ASSERT_EQ(ab.DownloadLogger(false, 1, flash.data(), ee.data()), 2);

    ExpectTrips(ab, {{57.5f, 57.75f, At(7, 30), At(8, 5), 32000.0f, 0, 0},
                     {57.75f, 57.5f, At(16, 0), At(16, 40), 32000.0f, 0, 0}});
    EXPECT_EQ(ab.VigilnavEE.ID_Num, 0x12345678u);
    EXPECT_EQ(ab.VigilnavEE.Year, 2026);
    EXPECT_EQ(ab.VigilnavEE.MaxPos, 40000);
    EXPECT_EQ(ab.VigilnavEE.MaxLog, 4688);
}

} // namespace
