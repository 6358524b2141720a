/*
 * Checks that a drive-log archive kept in an SQLite store merges repeated device listings into one
 * history without duplicates, keeps the store unchanged when a merge is cancelled, refuses and
 * moves aside a damaged store file, keeps owner notes across merges, and counts trips per year and
 * period. The Archive fixture gives each test a ready store in its own temporary folder, and trips
 * are compared as start-end second spans after logfix::Morning.
 */
#include "LogFixtures.h"

#include "drivelog/DriveLogArchive.h"
#include "drivelog/DrivingLog.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

using logfix::Rec;

namespace {

const QString DeviceA = QStringLiteral("00000000000A0001");
const QString DeviceB = QStringLiteral("00000000000B0002");

// One listing: a device and its records as read, the last being its present state.
struct Listed {
    QString serial;
    std::vector<LogBook> records;
};

// Returns -1 when the query yields no row, for instance when the table does not exist. The table
// name is pasted into the SQL, so only fixed names belong here.
int Count(LocalStore& store, const QString& table)
{
    QSqlQuery query(store.Database());
    query.exec(QStringLiteral("SELECT count(*) FROM ") + table);
    return query.next() ? query.value(0).toInt() : -1;
}

std::vector<ArchivedTrip> TripsOf(DriveLogArchive& archive, const QString& serial = {})
{
    std::vector<ArchivedTrip> trips;
    QString error;
    EXPECT_TRUE(archive.Trips(trips, error, serial)) << qPrintable(error);
    return trips;
}

// Trips as "start-end" in seconds after the morning, to compare at a glance.
std::vector<std::string> Spans(const std::vector<ArchivedTrip>& trips)
{
    // A trip starting at Morning and ending ten minutes later becomes "0-600".
    std::vector<std::string> spans;
    for (const ArchivedTrip& t : trips)
        spans.push_back(std::to_string(logfix::Morning.secsTo(t.Trip.StartTid)) + "-"
                        + std::to_string(logfix::Morning.secsTo(t.Trip.SlutTid)));
    return spans;
}

class Archive : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(archive.Ready(error)) << qPrintable(error);
    }

    ArchiveMerge Merge(const Listed& listed)
    {
        ArchiveMerge merged;
        QString error;
        EXPECT_TRUE(archive.MergePelkor(listed.serial, listed.records, merged, error)) << qPrintable(error);
        return merged;
    }

    // Members are built in declaration order: the folder must exist before the store takes a path
    // inside it, and the archive is built from the store. Destruction runs in reverse, so the
    // folder goes last.
    QTemporaryDir dir;
    LocalStore store{dir.filePath(QStringLiteral("store.sqlite"))};
    DriveLogArchive archive{store};
};

// Two trips of 10 minutes, 20 minutes apart, and the device standing still afterwards.
const std::vector<LogBook> TwoArchivedTrips = logfix::Records({
    {LogRec::Start, 0, 0, 100},
    {LogRec::End, 3000, 600, 3300},
    {LogRec::Start, 3000, 1200, 3300},
    {LogRec::End, 6000, 1800, 6600},
    {LogRec::End, 6000, 2000, 6600}, // present state
});
// Continues where TwoArchivedTrips stopped. The meter runs 6600 to 9900 and 9900 to 13200, so each
// trip is 3.3 km, against 3.2 km (100 to 3300) for the first earlier trip.
const std::vector<LogBook> TwoLater = logfix::Records({
    {LogRec::Start, 6000, 2400, 6600},
    {LogRec::End, 9000, 3000, 9900},
    {LogRec::Start, 9000, 3600, 9900},
    {LogRec::End, 12000, 4200, 13200},
    {LogRec::End, 12000, 4300, 13200}, // present state
});

// Five plus five records give nine, ending with b's present state as a single listing would.
std::vector<LogBook> Concat(std::vector<LogBook> a, const std::vector<LogBook>& b)
{
    a.pop_back(); // the earlier present state is no record
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(Archive, MergesListingsIntoOneHistory)
{
    struct Case {
        const char* name;
        std::vector<Listed> listings;
        int records;                                    // kept afterwards, every device
        std::map<QString, std::vector<std::string>> trips; // per device
        int addedByLast;
    };
    // A start and, as present state, an end at 300 s. The case expects 4 kept and 3 added by the
    // second listing, so only the start is stored and the trip stays open until the later listing
    // ends it.
    const std::vector<LogBook> inProgress = logfix::Records({{LogRec::Start, 0, 0, 100}, {LogRec::End, 1500, 300, 1700}});
    const std::vector<Case> cases = {
        {"the same records twice", {{DeviceA, TwoArchivedTrips}, {DeviceA, TwoArchivedTrips}}, 4, {{DeviceA, {"0-600", "1200-1800"}}}, 0},
        {"new records after the old", {{DeviceA, TwoArchivedTrips}, {DeviceA, Concat(TwoArchivedTrips, TwoLater)}}, 8,
         {{DeviceA, {"0-600", "1200-1800", "2400-3000", "3600-4200"}}}, 4},
        {"a wrapped log area", {{DeviceA, TwoArchivedTrips}, {DeviceA, TwoLater}}, 8,
         {{DeviceA, {"0-600", "1200-1800", "2400-3000", "3600-4200"}}}, 4},
        {"a deleted device log, then new trips",
         {{DeviceA, TwoArchivedTrips}, {DeviceA, logfix::Records({{LogRec::End, 6000, 2000, 6600}})}, {DeviceA, TwoLater}}, 8,
         {{DeviceA, {"0-600", "1200-1800", "2400-3000", "3600-4200"}}}, 4},
        {"the trip in progress ends later", {{DeviceA, inProgress}, {DeviceA, TwoArchivedTrips}}, 4,
         {{DeviceA, {"0-600", "1200-1800"}}}, 3},
        {"a second device", {{DeviceA, TwoArchivedTrips}, {DeviceB, TwoArchivedTrips}}, 8,
         {{DeviceA, {"0-600", "1200-1800"}}, {DeviceB, {"0-600", "1200-1800"}}}, 4},
    };
    // Each case gets its own folder, store and archive, so no rows carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        LocalStore caseStore(folder.filePath(QStringLiteral("store.sqlite")));
        DriveLogArchive caseArchive(caseStore);
        QString error;
        ASSERT_TRUE(caseArchive.Ready(error));
        // One ArchiveMerge is shared by all listings of a case, yet the cases expect the last
        // merge's count alone (4 for a second device, not 8). Each call must therefore set
        // AddedRecords rather than add to it.
        ArchiveMerge merged;
        for (const Listed& listed : c.listings)
            ASSERT_TRUE(caseArchive.MergePelkor(listed.serial, listed.records, merged, error)) << qPrintable(error);
        EXPECT_EQ(merged.AddedRecords, c.addedByLast);
        EXPECT_EQ(Count(caseStore, QStringLiteral("log_records")), c.records);
        for (const auto& [serial, spans] : c.trips)
            EXPECT_EQ(Spans(TripsOf(caseArchive, serial)), spans) << qPrintable(serial);
    }
}

TEST_F(Archive, AnInterruptedListingLeavesTheArchiveAsItWas)
{
    Merge({DeviceA, TwoArchivedTrips});
    const std::vector<ArchivedTrip> before = TripsOf(archive);
    int asked = 0;
    ArchiveMerge merged;
    QString error;
    // The cancel callback answers false for its first five calls and true from the sixth. The
    // merge must then fail with an error, and the stored records and trips must stay as before.
    EXPECT_FALSE(archive.MergePelkor(DeviceA, Concat(TwoArchivedTrips, TwoLater), merged, error, [&] { return ++asked > 5; }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Count(store, QStringLiteral("log_records")), 4);
    EXPECT_EQ(Spans(TripsOf(archive)), Spans(before));
}

TEST(ArchiveFile, ADamagedFileIsRefusedAndKeptAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    {
        // The block closes the file before the store opens it, leaving the 16-byte SQLite header
        // followed by 8000 filler bytes on disk.
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("SQLite format 3\0", 16) + QByteArray(8000, '\x7f'));
    }
    LocalStore store(path);
    DriveLogArchive archive(store);
    QString error;
    EXPECT_FALSE(archive.Ready(error));
    EXPECT_TRUE(error.contains(QStringLiteral("skadad"))) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(store.MovedAside()));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Archive, TheOwnersNotesOutliveRebuildsAndTheOdometerCarriesForward)
{
    Merge({DeviceA, TwoArchivedTrips});
    std::vector<ArchivedTrip> trips = TripsOf(archive);
    ASSERT_EQ(trips.size(), 2u);
    TripNotes notes;
    notes.TravelType = LogTravel::Business;
    notes.Errand = QStringLiteral("Kundmöte");
    notes.Visited = QStringLiteral("Volvo AB");
    notes.OdometerStartKm = 12000;
    QString error;
    ASSERT_TRUE(archive.SaveNotes(trips[0].Id, notes, error)) << qPrintable(error);
    // An id 100 past the last trip names no trip, so saving must fail.
    EXPECT_FALSE(archive.SaveNotes(trips.back().Id + 100, notes, error));

    // After the longer listing is merged, the notes must still sit on the first trip. The notes'
    // travel type is reported, while DeviceTravelType keeps the device's value.
    Merge({DeviceA, Concat(TwoArchivedTrips, TwoLater)});
    trips = TripsOf(archive);
    ASSERT_EQ(trips.size(), 4u);
    EXPECT_EQ(trips[0].Notes.Errand, QStringLiteral("Kundmöte"));
    EXPECT_EQ(trips[0].TravelType, LogTravel::Business);
    EXPECT_EQ(trips[0].DeviceTravelType, LogTravel::Auto);
    // 3.2 km, then three of 3.3 km: each trip starts where the one before ended.
    ASSERT_TRUE(trips[0].OdometerEndKm && trips[3].OdometerStartKm && trips[3].OdometerEndKm);
    // 12000 + 3.2 = 12003.2 at the end of the first trip; the fourth trip starts at 12009.8 after
    // two more 3.3 km trips and ends at 12013.1.
    EXPECT_NEAR(*trips[0].OdometerEndKm, 12003.2, 1e-3);
    EXPECT_NEAR(*trips[3].OdometerStartKm, 12003.2 + 3.3 + 3.3, 1e-3);
    EXPECT_NEAR(*trips[3].OdometerEndKm, 12003.2 + 3 * 3.3, 1e-3);
}

TEST_F(Archive, VigilnavTripsMergeByTheirStart)
{
    std::vector<LoggerDataStruct> trips(2);
    for (int i = 0; i < 2; ++i) {
        trips[size_t(i)].StartTid = logfix::Morning.addSecs(3600 * i);
        trips[size_t(i)].SlutTid = logfix::Morning.addSecs(3600 * i + 600);
        trips[size_t(i)].Distance = 5000;
    }
    ArchiveMerge merged;
    QString error;
    ASSERT_TRUE(archive.MergeVigilnav(DeviceB, trips, merged, error));
    EXPECT_EQ(merged.AddedRecords, 2);
    // The newest trip goes on; the older one has left the device.
    std::vector<LoggerDataStruct> later{trips[1]};
    later[0].SlutTid = logfix::Morning.addSecs(3600 + 1200);
    later[0].Distance = 9000;
    // The listing holds only the newer trip, now ending at 4800 s with 9000 m. It shares its start
    // with a stored trip, so it updates that trip instead of adding one. The older trip stays even
    // though this listing lacks it.
    ASSERT_TRUE(archive.MergeVigilnav(DeviceB, later, merged, error));
    EXPECT_EQ(merged.AddedRecords, 0);
    EXPECT_EQ(Spans(TripsOf(archive)), (std::vector<std::string>{"0-600", "3600-4800"}));
    EXPECT_FLOAT_EQ(TripsOf(archive)[1].Trip.Distance, 9000);
}

TEST(DrivingLog, TotalsPerYearAndPeriods)
{
    std::vector<ArchivedTrip> trips(4);
    const int years[] = {2025, 2026, 2026, 2026};
    const uint8_t types[] = {LogTravel::Business, LogTravel::Business, LogTravel::FromPassage, LogTravel::Private};
    for (size_t i = 0; i < trips.size(); ++i) {
        trips[i].Serial = DeviceA;
        trips[i].Trip.StartTid = QDateTime(QDate(years[i], 3 + int(i), 10), QTime(12, 0));
        trips[i].Trip.SlutTid = trips[i].Trip.StartTid.addSecs(600);
        trips[i].Trip.Distance = 1000.0f * float(i + 1);
        trips[i].Trip.TravelType = types[i];
    }
    trips[3].Notes.TravelType = LogTravel::Business; // the owner corrects the last one
    // Four trips at noon on the 10th, of 1, 2, 3 and 4 km: March 2025, then April, May and June
    // 2026. The 2026 expectation of 2 + 3 + 4 = 9 km business and 0 private counts both the
    // passage trip and the corrected Private trip as business.
    CompleteTrips(trips);
    const std::vector<YearTotals> totals = TotalsPerYear(trips);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].Year, 2025);
    EXPECT_DOUBLE_EQ(totals[0].BusinessKm, 1);
    EXPECT_EQ(totals[1].Trips, 3);
    // The trip after the toll station is business like the one before it.
    EXPECT_DOUBLE_EQ(totals[1].BusinessKm, 2 + 3 + 4);
    EXPECT_DOUBLE_EQ(totals[1].PrivateKm, 0);

    TripPeriod may2026;
    may2026.Year = 2026;
    may2026.Month = 5;
    EXPECT_EQ(TripsIn(trips, may2026).size(), 1u);
    TripPeriod range;
    range.From = QDate(2025, 3, 10);
    // Both ends count: the trip at noon on 10 April 2026 is inside along with the one on 10 March
    // 2025, giving 2.
    range.To = QDate(2026, 4, 10);
    EXPECT_EQ(TripsIn(trips, range).size(), 2u);
}
