/*
 * Tests the camera import path. PlanImport gives each point read from a file a verdict, measured
 * against earlier points in the file, active device positions, an optional installed database and
 * the room left. Summary turns the plan into report lines. Further tests check that
 * PositionRecordOf carries an OpenStreetMap source into the description and the exports. They also
 * check that CSV, GPX and GeoJSON exports read back through ReadPositions give the same records.
 */
#include "cameras/CameraCache.h"
#include "cameras/ImportPlan.h"
#include "cameras/PositionReaders.h"
#include "cameras/PositionWriters.h"
#include "database/RecordConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// About 0.00045 degrees of latitude is 50 m.
constexpr double Metres = 1.0 / 111195.0;

// Speed is fixed at 50 and bearing defaults to 1; name and source stay empty.
ImportedPoint At(int number, double lat, double lon, uint8_t bearing = 1)
{
    ImportedPoint p;
    p.number = number;
    p.lat = lat;
    p.lon = lon;
    p.speed = 50;
    p.bearing = bearing;
    return p;
}

// Defaults: a 50 m merge distance, room for 2^20 positions so capacity never limits, and no chosen
// set, so every point is offered.
ImportRules Rules(double distance = 50.0, int capacity = 1 << 20, std::optional<std::set<int>> chosen = std::nullopt)
{
    return ImportRules{distance, capacity, std::move(chosen)};
}

FileRecord Record(double lat, double lon, uint8_t bearing)
{
    return KameraPosToFileRecord(KameraPos{float(lat), float(lon), 50, bearing});
}

TEST(ImportPlan, MergesWithinTheDistanceInTheSameDirectionAndKeepsToTheRoom)
{
    struct Case {
        const char* name;
        std::vector<ImportedPoint> file;
        std::vector<FileRecord> device;
        std::vector<FileRecord> database; // nothing: no database check
        ImportRules rules;
        std::vector<PointVerdict> verdicts;
    };
    // The base position; the offsets in the cases are in metres of latitude through Metres.
    const double lat = 57.7;
    const double lon = 11.9;
    // At 50 m, 40 m apart merges and 60 m does not; bearings 1 and 4 differ, but bearing 0 matches
    // any. With one device record and room 3, two new points fit and the rest get NoRoom. With
    // room 2 and choice {2, 3}, point 1 is NotChosen and both others fit.
    const Case cases[] = {
        {"two points of the file 40 m apart, same direction", {At(1, lat, lon), At(2, lat + 40 * Metres, lon)}, {}, {}, Rules(),
         {PointVerdict::New, PointVerdict::DuplicateInFile}},
        {"60 m apart", {At(1, lat, lon), At(2, lat + 60 * Metres, lon)}, {}, {}, Rules(), {PointVerdict::New, PointVerdict::New}},
        {"the same place, the other direction", {At(1, lat, lon, 1), At(2, lat, lon, 4)}, {}, {}, Rules(), {PointVerdict::New, PointVerdict::New}},
        {"the same place, one without a direction", {At(1, lat, lon, 1), At(2, lat, lon, 0)}, {}, {}, Rules(),
         {PointVerdict::New, PointVerdict::DuplicateInFile}},
        {"a wider merge distance", {At(1, lat, lon), At(2, lat + 60 * Metres, lon)}, {}, {}, Rules(100.0),
         {PointVerdict::New, PointVerdict::DuplicateInFile}},
        {"on the device already", {At(1, lat + 30 * Metres, lon), At(2, lat, lon, 4)}, {Record(lat, lon, 1)}, {}, Rules(),
         {PointVerdict::OnDevice, PointVerdict::New}},
        {"an inactive device position does not count", {At(1, lat, lon)}, {[&] { FileRecord r = Record(lat, lon, 1); r.Flags &= ~1; return r; }()},
         {}, Rules(), {PointVerdict::New}},
        {"in the installed database within the distance", {At(1, lat + 20 * Metres, lon), At(2, lat + 80 * Metres, lon)}, {},
         {Record(lat, lon, 1)}, Rules(), {PointVerdict::InDatabase, PointVerdict::New}},
        {"in the database the other way", {At(1, lat, lon, 4)}, {}, {Record(lat, lon, 1)}, Rules(), {PointVerdict::New}},
        {"over the room: the first that fit are kept",
         {At(1, lat, lon), At(2, lat + 1, lon), At(3, lat + 2, lon), At(4, lat + 3, lon)}, {Record(50, 10, 1)}, {}, Rules(50.0, 3),
         {PointVerdict::New, PointVerdict::New, PointVerdict::NoRoom, PointVerdict::NoRoom}},
        {"the owner's choice frees the room", {At(1, lat, lon), At(2, lat + 1, lon), At(3, lat + 2, lon)}, {}, {},
         Rules(50.0, 2, std::set<int>{2, 3}), {PointVerdict::NotChosen, PointVerdict::New, PointVerdict::New}},
        {"a duplicate takes no room", {At(1, lat, lon), At(2, lat, lon), At(3, lat + 1, lon)}, {}, {}, Rules(50.0, 2),
         {PointVerdict::New, PointVerdict::DuplicateInFile, PointVerdict::New}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraCache database;
        // An empty database vector loads zero bytes; in that case a null pointer is passed, so no
        // database check runs.
        database.LoadRecords(reinterpret_cast<const uint8_t*>(c.database.data()), c.database.size() * sizeof(FileRecord));
        ImportedPoints read;
        read.points = c.file;
        const ImportPlan plan = PlanImport(read, c.device, c.database.empty() ? nullptr : &database, c.rules);
        ASSERT_EQ(plan.points.size(), c.verdicts.size());
        for (std::size_t i = 0; i < c.verdicts.size(); ++i) {
            EXPECT_EQ(plan.points[i].verdict, c.verdicts[i]) << i;
            // Every verdict other than New carries a reason, and New carries none.
            EXPECT_EQ(plan.points[i].reason.isEmpty(), c.verdicts[i] == PointVerdict::New) << i;
        }
    }
}

TEST(ImportPlan, SummaryNamesEverySkippedPointWithItsReason)
{
    ImportedPoints read;
    read.points = {At(1, 57.7, 11.9), At(2, 57.7, 11.9)};
    read.points[1].name = QStringLiteral("Dubblett");
    read.skipped = {{3, QStringLiteral("Utanför"), QStringLiteral("positionen ligger utanför jordklotet")}};
    // Three points counted: two read plus one skipped by the reader; point 2 duplicates point 1,
    // so one is new and two are skipped.
    const QStringList summary = PlanImport(read, {}, nullptr, Rules()).Summary();
    EXPECT_EQ(summary.first(), QStringLiteral("Punkter i filen: 3, nya positioner: 1, hoppas över: 2"));
    EXPECT_TRUE(summary.contains(QStringLiteral("  nr 3 Utanför: positionen ligger utanför jordklotet")));
    EXPECT_TRUE(summary.contains(QStringLiteral("  nr 2 Dubblett: samma plats och riktning som en tidigare punkt i filen")));
    EXPECT_EQ(summary.last(), QStringLiteral("Egna positioner efter importen: 1"));
}

TEST(ImportPlan, OpenStreetMapPointsCarryTheirSourceIntoTheRecordAndTheExports)
{
    ImportedPoint point = At(1, 59.3, 18.0, 3);
    point.name = QStringLiteral("Essingeleden");
    point.source = QStringLiteral("OpenStreetMap node 42");
    const FileRecord record = PositionRecordOf(point);
    // The description is the name followed, in brackets, by the source and the OpenStreetMap
    // attribution.
    EXPECT_EQ(RecordText(record.Description), QStringLiteral("Essingeleden (OpenStreetMap node 42, © OpenStreetMap contributors, ODbL)"));
    EXPECT_EQ(record.Flags & 0x09, 0x09); // active and personal
    EXPECT_EQ(record.Bearing, 3);
    EXPECT_TRUE(FromOpenStreetMap(record));
    for (const QByteArray& exported : {PositionsToGpx({record}), PositionsToGeoJson({record})})
        EXPECT_TRUE(exported.contains("OpenStreetMap contributors")) << exported.constData();
    // A point without a source gets no attribution in the export.
    EXPECT_FALSE(PositionsToGpx({PositionRecordOf(At(1, 59.3, 18.0))}).contains("OpenStreetMap"));
}

// Exported and read back, a file gives the same positions: coordinates to the last bit of the
// stored value, speed, direction and name.
TEST(PositionExport, ReadsBackTheSamePositions)
{
    // A fixed seed, so every run tests the same 400 points.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-89.9, 89.9);
    std::uniform_real_distribution<double> lon(-179.9, 179.9);
    std::vector<FileRecord> list;
    // Nine bearing values, among them 0 and combined bits, cycled by i % 9.
    const uint8_t bearings[] = {0, 1, 3, 2, 6, 4, 12, 8, 9};
    for (int i = 0; i < 400; ++i) {
        ImportedPoint p = At(i + 1, lat(random), lon(random), bearings[i % 9]);
        // Latitudes within 1.5 degrees of the equator are moved 2 degrees north.
        p.lat = std::abs(p.lat) < 1.5 ? p.lat + 2 : p.lat;
        // 7 and 256 share no factor, so the first 256 points cover every speed from 0 to 255.
        p.speed = (i * 7) % 256;
        // Every fifth point gets a name with a comma and double quotes, so quoting in the text
        // formats is exercised.
        p.name = i % 5 == 0 ? QStringLiteral("Namn, med \"citat\" nr %1").arg(i) : QString();
        list.push_back(PositionRecordOf(p));
    }
    struct Format {
        const char* name;
        QByteArray bytes;
        PositionFormat format;
    };
    for (const Format& f : {Format{"csv", PositionsToCsv(list), PositionFormat::Csv}, Format{"gpx", PositionsToGpx(list), PositionFormat::Gpx},
                            Format{"geojson", PositionsToGeoJson(list), PositionFormat::GeoJson}}) {
        SCOPED_TRACE(f.name);
        const ImportedPoints read = ReadPositions(f.bytes, f.format);
        ASSERT_TRUE(read.error.isEmpty()) << qPrintable(read.error);
        ASSERT_EQ(read.points.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const FileRecord back = PositionRecordOf(read.points[i]);
            // Compares the stored bytes, not float values, so any rounding on the way through text
            // fails the test.
            ASSERT_EQ(std::memcmp(&back.Latitude, &list[i].Latitude, 8), 0) << i;
            ASSERT_EQ(back.SpeedLimit, list[i].SpeedLimit) << i;
            ASSERT_EQ(back.Bearing, list[i].Bearing) << i;
            ASSERT_EQ(RecordText(back.Description), RecordText(list[i].Description)) << i;
        }
    }
}

} // namespace
