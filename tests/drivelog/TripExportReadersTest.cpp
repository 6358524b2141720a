// The exports read back by programs that are not ours: GDAL's ogrinfo and GPSBabel. They are
// test-only tools that scripts/test installs; without one its test says so and is skipped.
#include "MorningTrips.h"
#include "QtPrinters.h"

#include "config/PrivateFiles.h"
#include "drivelog/DrivingLog.h"
#include "drivelog/LogCsv.h"
#include "drivelog/TripExports.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three morning trips from the archive: the first business with the owner's notes and an odometer,
// the second private, the third business by the owner's word over the device's private.
LogListing ArchivedMorning()
{
    LogListing listing;
    listing.Serial = QStringLiteral("00000000000A0001");
    listing.Trips = MorningTrips();
    // The device's own travel types; the archived notes below turn the third trip to business, so
    // the exports see two business trips.
    const uint8_t device[] = {LogTravel::Business, LogTravel::Private, LogTravel::Private};
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        listing.Trips[i].TravelType = device[i];
        ArchivedTrip kept;
        kept.Id = qint64(i + 1);
        kept.Serial = listing.Serial;
        kept.Trip = listing.Trips[i];
        listing.Archived.push_back(kept);
    }
    listing.Archived[0].Notes.Errand = QStringLiteral("Kundmöte; offert \"A\"");
    listing.Archived[0].Notes.Visited = QStringLiteral("=Volvo AB");
    listing.Archived[0].Notes.OdometerStartKm = 12000.2;
    listing.Archived[2].Notes.TravelType = LogTravel::Business;
    CompleteTrips(listing.Archived);
    GroupPlaces(listing);
    // Names follow each place's position in PlaceListArray, e.g. the first is Plats 1, which the
    // CSV rows below expect in their From and To columns.
    for (PlaceList& place : listing.PlaceListArray)
        place.Name = QStringLiteral("Plats %1").arg(&place - listing.PlaceListArray.data() + 1);
    return listing;
}

// found is false when the program is not on the path; exitCode stays -1 when the run did not
// finish in time.
struct ToolRun {
    bool found = false;
    int exitCode = -1;
    QString out;
};

ToolRun Tool(const QString& name, const QStringList& arguments)
{
    ToolRun run;
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return run;
    run.found = true;
    QProcess process;
    // The readers write times in the zone they run in; the expectations are in UTC.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits up to 60 s; on timeout exitCode stays -1, which the callers' check against 0 reports
    // together with the output.
    if (process.waitForFinished(60000))
        run.exitCode = process.exitCode();
    // Both streams are joined so a failure shows the tool's errors as well as its listing.
    run.out = QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The path is returned even when writing fails, since the checks here are non-fatal; the tool's
// run then reports the missing file.
QString Written(const QTemporaryDir& dir, const LogListing& listing, TripExportFormat format)
{
    const QString path = dir.filePath(QStringLiteral("resor.") + TripExportSuffix(format));
    QString error;
    EXPECT_TRUE(PrivateFiles::Write(path, ExportTrips(listing, format, QLocale(QLocale::Swedish, QLocale::Sweden)), error));
    // The file must not be readable by group or others.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    return path;
}

// A morning trip's point as ogrinfo writes it: longitude first, the float's last digits as they come.
#define Position "11\\.97[0-9]* 57\\.7[0-9]*"
// Allows an optional Z marker and zero elevation, so both two- and three-dimensional readings of a
// point match.
const char* const Point = "POINT (Z )?\\(" Position "( 0)?\\)";

int Matches(const QString& text, const QString& pattern)
{
    return int(text.count(QRegularExpression(pattern)));
}

} // namespace

TEST(TripExportReaders, OgrinfoFindsEveryTripAndItsPoints)
{
    QTemporaryDir dir;
    const LogListing listing = ArchivedMorning();
    struct Case {
        TripExportFormat format;
        QStringList layerArgs;
        const char* feature; // one per trip point or line
        int count;
    };
    // Three trips give six start and end points and three two-point lines in each format.
    const std::vector<Case> cases = {
        {TripExportFormat::Gpx, {QStringLiteral("track_points")}, Point, 6},
        {TripExportFormat::Gpx, {QStringLiteral("tracks")}, "MULTILINESTRING \\(\\(" Position "," Position "\\)\\)", 3},
        {TripExportFormat::Kml, {}, "LINESTRING (Z )?\\(" Position "( 0)?," Position "( 0)?\\)", 3},
        {TripExportFormat::Kml, {}, Point, 6},
        {TripExportFormat::GeoJson, {}, "LINESTRING \\(" Position "," Position "\\)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TripExportSuffix(c.format).toStdString() + " " + c.feature);
        const ToolRun run = Tool(QStringLiteral("ogrinfo"), QStringList{QStringLiteral("-ro"), QStringLiteral("-al"), Written(dir, listing, c.format)}
                                                            + c.layerArgs);
        // Skips at the first case when the tool is absent; the later calls assert it was found.
        if (!run.found)
            GTEST_SKIP() << "ogrinfo (Debian's gdal-bin) is not installed; scripts/test installs it";
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out);
        EXPECT_EQ(Matches(run.out, QString::fromLatin1(c.feature)), c.count) << qPrintable(run.out);
    }
    // The trip's facts go along: the GeoJSON's properties and the GPX's track times.
    const ToolRun geojson = Tool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"),
                                                         Written(dir, listing, TripExportFormat::GeoJson)});
    ASSERT_TRUE(geojson.found);
    // Two of the three trips are business after the owner's change on the third.
    EXPECT_EQ(Matches(geojson.out, QStringLiteral("travelType \\(String\\) = business")), 2) << qPrintable(geojson.out);
    EXPECT_TRUE(geojson.out.contains(QStringLiteral("errand (String) = Kundmöte; offert \"A\"")));
    const ToolRun points = Tool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"),
                                                        Written(dir, listing, TripExportFormat::Gpx), QStringLiteral("track_points")});
    // The GPX track point time must equal the first trip's start in UTC, written with a +00 offset
    // because Tool sets TZ.
    EXPECT_TRUE(points.out.contains(QStringLiteral("time (DateTime) = 2026/06/10 ") +
                                    listing.Trips[0].StartTid.toUTC().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("+00")))
        << qPrintable(points.out);
}

TEST(TripExportReaders, GpsbabelReadsTheSamePointsAndTimes)
{
    QTemporaryDir dir;
    const LogListing listing = ArchivedMorning();
    const ToolRun run = Tool(QStringLiteral("gpsbabel"), {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("gpx"),
                                                      QStringLiteral("-f"), Written(dir, listing, TripExportFormat::Gpx),
                                                      QStringLiteral("-o"), QStringLiteral("unicsv"), QStringLiteral("-F"),
                                                      QStringLiteral("-")});
    if (!run.found)
        GTEST_SKIP() << "gpsbabel is not installed; scripts/test installs it";
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out);
    // Points are numbered 1 to 6 across the trips, start before end for each trip.
    QStringList expected{QStringLiteral("No,Latitude,Longitude,Date,Time")};
    int number = 0;
    for (const LoggerDataStruct& trip : listing.Trips)
        for (const auto& [lat, lon, time] : {std::tuple{trip.StartLat, trip.StartLon, trip.StartTid},
                                             std::tuple{trip.SlutLat, trip.SlutLon, trip.SlutTid}})
            expected << QStringLiteral("%1,%2,%3,%4")
                            .arg(++number)
                            .arg(QString::number(double(lat), 'f', 6), QString::number(double(lon), 'f', 6),
                                 time.toUTC().toString(QStringLiteral("yyyy/MM/dd,HH:mm:ss")));
    // Carriage returns are removed and the ends trimmed so line endings do not affect the
    // comparison.
    EXPECT_EQ(QString(run.out).remove(QLatin1Char('\r')).trimmed().split(QLatin1Char('\n')), expected);
}

TEST(TripExports, TheTaxAgencyCsvHoldsOneRowPerBusinessTrip)
{
    const QByteArray bytes = DrivingLogCsv(ArchivedMorning(), QLocale(QLocale::Swedish, QLocale::Sweden));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The three marker bytes asserted above are cut off before the text is decoded.
    const QString csv = QString::fromUtf8(bytes.mid(3));
    // Rows end in CRLF; SkipEmptyParts drops the empty piece after the last terminator, leaving
    // the header and the two business rows.
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << qPrintable(csv);
    EXPECT_EQ(lines[0], QStringLiteral("Datum;Mätarställning start (km);Mätarställning slut (km);Körd sträcka (km);Från;Till;"
                                       "Ärende;Besökt person eller företag;Anteckning"));
    // The errand holding a semicolon and quotes is quoted with its inner quotes doubled, and the
    // visited value starting with = gets a leading apostrophe; odometer 12000.2 km shows as 12000
    // and 1.5 km takes a decimal comma.
    EXPECT_EQ(lines[1], QStringLiteral("2026-06-10;12000;12002;1,50;Plats 1;Plats 2;\"Kundmöte; offert \"\"A\"\"\";'=Volvo AB;"));
    // The owner made the third trip business; the odometer carried forward through the private one.
    EXPECT_EQ(lines[2], QStringLiteral("2026-06-10;12003;12005;1,50;Plats 3;Plats 4;;;"));
}
