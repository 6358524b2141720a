/*
 * Parameterised tests of BuildPelkorTrips and BuildVigilnavTrips. Each case builds device records
 * from short tuples through the fixtures, optionally damages them with a tweak, and runs the
 * builder with a fresh LogDateCheck anchored at Now. It then compares the trips and the exact list
 * of logged lines. Positions in a case are metres north of the fixture's Lat; times are seconds,
 * or minutes for Vigilnav, after the fixture's morning. The plain tests at the end cover the bound
 * on trip count and the corrections the builders write back into the caller's records.
 */
#include "LogFixtures.h"

#include "drivelog/TripBuilder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace logfix;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Lengths are metres north of Lat and times seconds after the reference, matching ExpectTrips'
// conversions; travel, knapp and user default to zero or false, so most cases give only five
// numbers.
struct ExpectedTrip {
    float startNorth;
    float endNorth;
    int startSeconds;
    int endSeconds;
    float distance;
    uint8_t travel = 0;
    bool knapp = false;
    uint32_t user = 0;
};

// A tweak edits the already built records, reaching fields the tuple form cannot set, such as Pos,
// Distance or Time.
template <class Record>
using Tweak = std::function<void(std::vector<Record>&)>;

struct PelkorCase {
    const char* what;
    std::vector<Rec> records;
    std::vector<ExpectedTrip> trips;
    QStringList lines;
    Tweak<LogBook> tweak = {};
};

void ExpectTrips(const std::vector<LoggerDataStruct>& got, const std::vector<ExpectedTrip>& want)
{
    // Size is asserted first so the loop never indexes past got.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        // A tolerance of 1e-5 degrees of latitude is about a metre, in line with the 1 m allowed
        // on distance.
        EXPECT_NEAR(got[i].StartLat, Lat + want[i].startNorth / MetresPerDegreeLat, 1e-5);
        EXPECT_NEAR(got[i].SlutLat, Lat + want[i].endNorth / MetresPerDegreeLat, 1e-5);
        EXPECT_EQ(got[i].StartTid, Local(want[i].startSeconds));
        EXPECT_EQ(got[i].SlutTid, Local(want[i].endSeconds));
        EXPECT_NEAR(got[i].Distance, want[i].distance, 1.0);
        EXPECT_EQ(got[i].TravelType, want[i].travel);
        EXPECT_EQ(got[i].KnappPunkt, want[i].knapp);
        EXPECT_EQ(got[i].UserID, want[i].user);
    }
}

// Turns the description into a name gtest accepts by replacing each non-alphanumeric character
// with an underscore, e.g. "start and end" becomes start_and_end; descriptions must stay distinct
// after this mapping.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Lets gtest print a failing parameter by its description.
void PrintTo(const PelkorCase& c, std::ostream* os)
{
    *os << c.what;
}

class PelkorTrips : public ::testing::TestWithParam<PelkorCase> {};

TEST_P(PelkorTrips, FollowTheRecords)
{
    const PelkorCase& c = GetParam();
    std::vector<LogBook> records;
    for (const Rec& r : c.records)
        records.push_back(Record(r));
    if (c.tweak)
        c.tweak(records);
    // A fresh checker per run, since RollOverDatesAreRewrittenInTheRecords shows the builder
    // changes its state.
    LogDateCheck dates(Now);
    std::vector<LoggerDataStruct> trips;
    QStringList lines;
    const int32_t n = BuildPelkorTrips(records, dates, trips, [&](const QString& line) { lines << line; });
    // The returned count is checked on its own, apart from the trips vector.
    EXPECT_EQ(n, int32_t(c.trips.size()));
    EXPECT_EQ(lines, c.lines);
    ExpectTrips(trips, c.trips);
}

// A start at the origin with meter 1000, and an end 3 km north 600 s later with meter 5000, give
// the 4000 m trips expected below.
const Rec Start{LogRec::Start, 0, 0, 1000};
const Rec End3km{LogRec::End, 3000, 600, 5000};

// A trip's distance is the meter difference, e.g. 5000 - 1000 = 4000 m; a meter that moved less
// than the straight line (1800 - 1000 = 800 m over 2 km) drops the trip, and an open trip is
// discarded without a message when a new start arrives.
INSTANTIATE_TEST_SUITE_P(
    Cases, PelkorTrips,
    ::testing::Values(
        PelkorCase{"start and end", {Start, End3km}, {{0, 3000, 0, 600, 4000}}, {}},
        PelkorCase{"unknown record type ends a trip", {Start, {7, 3000, 600, 5000}}, {{0, 3000, 0, 600, 4000}}, {}},
        PelkorCase{"first record an end point",
                   {{LogRec::End, 0, 0, 1000}, {LogRec::Start, 0, 60, 1000}, {LogRec::End, 3000, 660, 5000}},
                   {{0, 3000, 60, 660, 4000}},
                   {"Förväntad startpunkt på post 0 ej funnen."}},
        // The second passage 5 s after the first: the trip runs from the first passage point and
        // is measured from the second one's meter.
        PelkorCase{"duplicate passage point",
                   {Start, {LogRec::Passage, 3000, 600, 5000, 7}, {LogRec::Passage, 3010, 605, 5100, 7}, {LogRec::End, 6000, 1200, 8500}},
                   {{0, 3000, 0, 600, 4000}, {3000, 6000, 600, 1200, 3400, LogTravel::FromPassage}},
                   {"Dubbellagrad passagepunkt på post 2"}},
        PelkorCase{"passage points further apart are separate trips",
                   {Start, {LogRec::Passage, 3000, 600, 5000, 7}, {LogRec::Passage, 3500, 700, 5600, 7}, {LogRec::End, 6000, 1300, 9000}},
                   {{0, 3000, 0, 600, 4000},
                    {3000, 3500, 600, 700, 600, LogTravel::FromPassage},
                    {3500, 6000, 700, 1300, 3400, LogTravel::FromPassage}},
                   {}},
        PelkorCase{"start end end",
                   {Start, End3km, {LogRec::End, 3000, 700, 5000}},
                   {{0, 3000, 0, 600, 4000}},
                   {"Oväntad ytterligare slutpunkt efter tidigare slutpunkt på post 2"}},
        PelkorCase{"manual point starts a button trip",
                   {{LogRec::Start, 0, 0, 1000, 9, LogTravel::Business, 3}, {LogRec::Manual, 3000, 600, 5000, 8, LogTravel::Private},
                    {LogRec::End, 6000, 1200, 9000}},
                   {{0, 3000, 0, 600, 4000, LogTravel::Business, false, 3}, {3000, 6000, 600, 1200, 4000, LogTravel::Private, true, 3}},
                   {}},
        PelkorCase{"800 m driven between points 2 km apart", {Start, {LogRec::End, 2000, 600, 1800}}, {},
                   {"körsträckan är kortare än fågelvägen mellan start poch slutpunkt på post 1"}},
        PelkorCase{"bad start coordinates", {Start, End3km}, {},
                   {"Ogiltiga startkoordinater på post 0", "Förväntad startpunkt på post 1 ej funnen."},
                   [](std::vector<LogBook>& r) { r[0].Pos = {0.5f, 0.7f}; }},
        PelkorCase{"every start test fails", {Start, End3km}, {},
                   {"Ogiltiga startkoordinater på post 0", "NAN (Not a number) upptäckt på trippmätaren på post 0",
                    "Ogiltig tidsstämpel upptäckt på post 0", "Förväntad startpunkt på post 1 ej funnen."},
                   [](std::vector<LogBook>& r) {
                       // Each damaged field fails its own start check, so every start message is
                       // logged for post 0 before the end on post 1 finds no start.
                       r[0].Pos = {NaN, 11.0f};
                       r[0].Distance = NaN;
                       r[0].Time.Month = 13;
                   }},
        PelkorCase{"start earlier than the previous end",
                   {Start, End3km, {LogRec::Start, 3000, 300, 5000}, {LogRec::End, 0, 900, 9000}},
                   {{0, 3000, 0, 600, 4000}},
                   {"Föregående post har senare tidsstämpel än post 2", "Förväntad startpunkt på post 3 ej funnen."}},
        PelkorCase{"bad end points are skipped until a good one",
                   {Start, End3km, End3km, End3km, {LogRec::End, 3000, 700, 5200}},
                   {{0, 3000, 0, 700, 4200}},
                   {"ogiltiga slutkoordinater på post 1", "NAN (Not a number) upptäckt på trippmätaren på post 2",
                    "Ogiltig tidsstämpel på post 3"},
                   [](std::vector<LogBook>& r) {
                       // Records 1 to 3 each fail a different end check and are skipped; the trip
                       // closes on record 4, giving 700 s and 5200 - 1000 = 4200 m.
                       r[1].Pos = {0.5f, 0.7f};
                       r[2].Distance = NaN;
                       // June has no 31st, so this timestamp is invalid.
                       r[3].Time.Day = 31;
                       r[3].Time.Month = 6;
                   }},
        PelkorCase{"end before start", {{LogRec::Start, 0, 600, 1000}, {LogRec::End, 3000, 0, 5000}}, {},
                   {"tidsstämpel på startpunkt ligger senare i tid än slutpunkt på post 1"}},
        PelkorCase{"meter not moved", {Start, {LogRec::End, 500, 600, 1000}}, {},
                   {"Körsträckan är noll eller negativ på post 1"}},
        PelkorCase{"backup end point still counts", {Start, {LogRec::End, 3000, 600, 5000, 5}}, {{0, 3000, 0, 600, 4000}},
                   {"Backup-slutpunkt, kontrollera körjournal på post 1"}},
        PelkorCase{"open trip dropped at the next start", {Start, {LogRec::Start, 0, 60, 1000}, {LogRec::End, 3000, 660, 5000}},
                   {{0, 3000, 60, 660, 4000}}, {}}),
    CaseName<PelkorCase>);

// One whole trip per device record, with positions in metres north and times in whole minutes
// after the morning.
struct VigilnavTrip {
    float startNorth;
    int startMinute;
    float endNorth;
    int endMinute;
    float distance;
};

// Splits DeviceTime's fields into the record's separate start and end fields down to the minute;
// longitude stays the fixture's Lon, so every trip runs due north.
VigilnavLogBook Vigilnav(const VigilnavTrip& t)
{
    // Value-initialised so fields not set below are zero.
    VigilnavLogBook v{};
    const DATETIME start = DeviceTime(Morning.addSecs(60 * t.startMinute));
    const DATETIME end = DeviceTime(Morning.addSecs(60 * t.endMinute));
    v.Start = {Lat + t.startNorth / MetresPerDegreeLat, Lon};
    v.StartYear = start.Year;
    v.StartMonth = start.Month;
    v.StartDay = start.Day;
    v.StartHour = start.Hour;
    v.StartMinute = start.Minute;
    v.End = {Lat + t.endNorth / MetresPerDegreeLat, Lon};
    v.EndYear = end.Year;
    v.EndMonth = end.Month;
    v.EndDay = end.Day;
    v.EndHour = end.Hour;
    v.EndMinute = end.Minute;
    v.Distance = t.distance;
    return v;
}

struct VigilnavCase {
    const char* what;
    std::vector<VigilnavTrip> records;
    std::vector<ExpectedTrip> trips; // seconds are minutes x 60
    QStringList lines;
    Tweak<VigilnavLogBook> tweak = {};
};

void PrintTo(const VigilnavCase& c, std::ostream* os)
{
    *os << c.what;
}

class VigilnavTrips : public ::testing::TestWithParam<VigilnavCase> {};

TEST_P(VigilnavTrips, OneTripPerRecord)
{
    const VigilnavCase& c = GetParam();
    std::vector<VigilnavLogBook> records;
    for (const VigilnavTrip& t : c.records)
        records.push_back(Vigilnav(t));
    if (c.tweak)
        c.tweak(records);
    LogDateCheck dates(Now);
    std::vector<LoggerDataStruct> trips;
    QStringList lines;
    // The builder's return value is not checked here, only the lines and trips.
    BuildVigilnavTrips(records, dates, trips, [&](const QString& line) { lines << line; });
    EXPECT_EQ(lines, c.lines);
    ExpectTrips(trips, c.trips);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VigilnavTrips,
    ::testing::Values(
        VigilnavCase{"one trip", {{0, 0, 3000, 10, 4000}}, {{0, 3000, 0, 600, 4000}}, {}},
        // 800 m on the meter is more than 30 % of the 2 km line: the trip stays, stretched.
        VigilnavCase{"800 m between points 2 km apart", {{0, 0, 2000, 10, 800}}, {{0, 2000, 0, 600, 2600}}, {}},
        VigilnavCase{"meter under 30 % of the line", {{0, 0, 2000, 10, 500}}, {},
                     {"Avståndet fågelvägen mellan start och slutpunkt är längre än trippmätaren på post 0"}},
        VigilnavCase{"every record test", {{0, 0, 3000, 10, 4000}}, {},
                     {"ogiltiga startkoordinater på post 0", "ogiltiga slutkoordinater på post 0",
                      "ogiltig start tidsstämpel på post 0", "ogiltig slut tidsstämpel på post 0",
                      "NAN (not a number) upptäckt på trippmätaren på post 0"},
                     [](std::vector<VigilnavLogBook>& r) {
                         // A latitude of 91 is off the globe; together with the other four damaged
                         // fields every record check fails and is logged for post 0, so no trip
                         // results.
                         r[0].Start = {0.5f, 0.7f};
                         r[0].End = {91.0f, 0.0f};
                         r[0].StartMonth = 0;
                         r[0].EndHour = 25;
                         r[0].Distance = NaN;
                     }},
        VigilnavCase{"start after end", {{0, 20, 3000, 10, 4000}}, {},
                     {"Tidstämpeln för starttid är senare är sluttid på post 0"}},
        VigilnavCase{"start before the previous end", {{0, 0, 3000, 10, 4000}, {3000, 5, 0, 30, 4000}},
                     {{0, 3000, 0, 600, 4000}},
                     {"Tidstämpeln för startpunkt på post 1 ligger före föregående tidsstämpel"}},
        VigilnavCase{"meter at zero", {{0, 0, 300, 10, 0}}, {}, {"Trippmätaren är noll eller negativ på post 0"}}),
    CaseName<VigilnavCase>);

// The builder writes the stretched 2600 m back into records[0], so the caller's records change,
// not only the trips.
TEST(VigilnavTrips, StretchedDistanceIsWrittenToTheRecord)
{
    std::vector<VigilnavLogBook> records{Vigilnav({0, 0, 2000, 10, 800})};
    LogDateCheck dates(Now);
    std::vector<LoggerDataStruct> trips;
    BuildVigilnavTrips(records, dates, trips, [](const QString&) {});
    EXPECT_NEAR(records[0].Distance, 2600.0f, 1.0f);
}

TEST(PelkorTrips, NeverMoreTripsThanRecords)
{
    // Passage points chain trips; still one trip less than records.
    std::vector<LogBook> records = Records({Start, {LogRec::Passage, 3000, 600, 5000, 7}, {LogRec::Passage, 6000, 1200, 9000, 7},
                                            {LogRec::Manual, 9000, 1800, 13000, 8}, {LogRec::End, 12000, 2400, 17000}});
    LogDateCheck dates(Now);
    std::vector<LoggerDataStruct> trips;
    // Five records chained by two passages and a manual point give four trips, one per consecutive
    // pair.
    EXPECT_EQ(BuildPelkorTrips(records, dates, trips, [](const QString&) {}), 4);
}

TEST(PelkorTrips, RollOverDatesAreRewrittenInTheRecords)
{
    std::vector<LogBook> records = Records({Start, End3km});
    for (LogBook& r : records)
        r.Time = DeviceTime(Morning.addSecs(0).addDays(-7168).addSecs(r.Time.Minute * 60));
    LogDateCheck dates(Now);
    std::vector<LoggerDataStruct> trips;
    ASSERT_EQ(BuildPelkorTrips(records, dates, trips, [](const QString&) {}), 1);
    // The rewritten year shows the correction reached the record itself, and the trip's end is
    // again 600 s after the morning.
    EXPECT_EQ(records[1].Time.Year, 26);
    EXPECT_EQ(trips[0].SlutTid, Local(600));
    // The checker reports that it adjusted the dates.
    EXPECT_TRUE(dates.AutoAdjustDateTime);
}

} // namespace
