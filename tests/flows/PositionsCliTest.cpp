// The personal positions from the command line on the emulated Pelkor: import from a file, export
// and read back, removal, and an import cut short while the device is written.

#include "UpdateCli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Parses the run's standard output, joined back into one text, as a JSON object and returns its
// "positions" array; output that is not a JSON object gives an empty array, so a failed list shows
// up as a size mismatch rather than a crash.
QJsonArray PositionsOf(const CliRun& run)
{
    return QJsonDocument::fromJson(run.out.join(QLatin1Char('\n')).toUtf8()).object().value(QStringLiteral("positions")).toArray();
}

// Builds a GPX document with count waypoints on a grid 20 points wide, so every point has its own
// coordinates. Point i lies at lat 58 + 0.01·(i/20) and lon 14 + 0.01·(i%20), and its type carries
// a speed that cycles through 30, 40 … 110. For i = 199 that gives 58.09, 14.19 and 30 + 10·1 =
// 40.
QString Gpx(int count)
{
    QString gpx = QStringLiteral("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
    for (int i = 0; i < count; ++i)
        gpx += QStringLiteral("<wpt lat=\"%1\" lon=\"%2\"><name>Kamera %3</name><type>Fartkamera %4</type></wpt>\n")
                   .arg(58.0 + 0.01 * (i / 20), 0, 'f', 5)
                   .arg(14.0 + 0.01 * (i % 20), 0, 'f', 5)
                   .arg(i + 1)
                   .arg(30 + 10 * (i % 9));
    return gpx + QStringLiteral("</gpx>\n");
}

} // namespace

class PositionsCli : public UpdateDatabaseCli {
public:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        // The file lives in the fixture's temporary home. The QFile closes when it goes out of
        // scope, which flushes the bytes before the caller hands the path to the command line.
        const QString path = home.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void EmptyDevice()
    {
        // With the count of personal positions at zero, an import starts from an empty device, so
        // none of its points are skipped as copies of positions already there.
        EditEeprom([](EEPROM_data& ee) { ee.PersonalCamPos = 0; });
    }

    CliRun Import(const QString& path, const QStringList& more = {})
    {
        // --yes answers every confirmation, so the import really writes. Any extra arguments are
        // appended after the fixed ones.
        return Cli(QStringList{QStringLiteral("--yes"), QStringLiteral("positions"), QStringLiteral("import"), path,
                               QStringLiteral("--skip-database")}
                   + more);
    }
};

TEST_F(PositionsCli, ImportsA200PointGpxFileThatInfoThenShows)
{
    EmptyDevice();
    // All 200 distinct grid points are new, so none are skipped and the device count goes from 0
    // to 200.
    const CliRun run = Import(Write(QStringLiteral("kameror.gpx"), Gpx(200).toUtf8()));
    const QString out = run.out.join(QLatin1Char('\n'));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(out + run.err);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Punkter i filen: 200, nya positioner: 200, hoppas över: 0"))) << qPrintable(out);
    EXPECT_EQ(run.out.last(), QStringLiteral("Klart: 200 egna positioner i enheten"));
    EXPECT_EQ(DeviceEeprom().PersonalCamPos, 200);

    const CliRun info = Cli({QStringLiteral("info"), QStringLiteral("--json")});
    ASSERT_EQ(info.exitCode, 0) << qPrintable(info.err);
    const QJsonObject positions =
        QJsonDocument::fromJson(info.out.join(QLatin1Char('\n')).toUtf8()).object().value(QStringLiteral("personalPositions")).toObject();
    EXPECT_EQ(positions.value(QStringLiteral("count")).toInt(), 200);
    // The last entry is point 199 of Gpx, which the header comment traces to 58.09, 14.19 and
    // speed 40. This checks that the order, the coordinates and the speed from the type text all
    // survive.
    const QJsonObject last = positions.value(QStringLiteral("positions")).toArray().last().toObject();
    EXPECT_NEAR(last.value(QStringLiteral("lat")).toDouble(), 58.09, 1e-5);
    EXPECT_NEAR(last.value(QStringLiteral("lon")).toDouble(), 14.19, 1e-5);
    EXPECT_EQ(last.value(QStringLiteral("speedLimit")).toInt(), 30 + 10 * (199 % 9));
}

TEST_F(PositionsCli, ExportedCsvAndGpxComeBackAsTheSamePositions)
{
    // The fixture device starts with exactly three positions. Those three are the reference that
    // each exported format must reproduce.
    const CliRun before = Cli({QStringLiteral("positions"), QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(before.exitCode, 0) << qPrintable(before.err);
    ASSERT_EQ(PositionsOf(before).size(), 3);
    for (const QString& format : {QStringLiteral("csv"), QStringLiteral("gpx")}) {
        SCOPED_TRACE(format.toStdString());
        const QString path = home.filePath(QStringLiteral("egna.") + format);
        const CliRun exported = Cli({QStringLiteral("positions"), QStringLiteral("export"), QStringLiteral("--format"), format, path});
        ASSERT_EQ(exported.exitCode, 0) << qPrintable(exported.out.join(QLatin1Char('\n')));
        // The device is emptied before each re-import because an import skips points the device
        // already holds. Without this the round trip would add nothing, and the comparison would
        // pass without proving anything.
        EmptyDevice();
        const CliRun imported = Import(path);
        ASSERT_EQ(imported.exitCode, 0) << qPrintable(imported.out.join(QLatin1Char('\n')) + imported.err);
        const CliRun after = Cli({QStringLiteral("positions"), QStringLiteral("list"), QStringLiteral("--json")});
        EXPECT_EQ(PositionsOf(after), PositionsOf(before));
    }
}

TEST_F(PositionsCli, ADuplicateOfTheDeviceIsSkippedAndNothingIsWrittenWithoutYes)
{
    const QString csv = Write(QStringLiteral("ny.csv"), "lat;lon;hastighet;riktning;namn\n"
                                                        "57,41935;11,57982;50;NE;Samma som enhetens\n"
                                                        "60,1;15,2;70;S;Ny\n"
                                                        "95;15;70;S;Utanför\n");
    // Without --yes the confirmation is refused. The run reports what it would skip, ends with
    // exit code 1, and leaves the device unwritten.
    const CliRun asked = Cli({QStringLiteral("positions"), QStringLiteral("import"), csv, QStringLiteral("--skip-database")});
    const QString out = asked.out.join(QLatin1Char('\n'));
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_TRUE(out.contains(QStringLiteral("nr 2 Samma som enhetens: finns redan bland enhetens egna positioner"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("nr 4 Utanför: positionen ligger utanför jordklotet"))) << qPrintable(out);
    EXPECT_EQ(asked.out.last(), QStringLiteral("Operationen avbruten av användaren"));
    EXPECT_FALSE(DeviceWritten());

    const CliRun written = Import(csv);
    ASSERT_EQ(written.exitCode, 0) << qPrintable(written.out.join(QLatin1Char('\n')));
    // The three existing positions plus the one new row make 4; the duplicate and the out-of-range
    // row are left out.
    EXPECT_EQ(DeviceEeprom().PersonalCamPos, 4);
}

TEST_F(PositionsCli, RemovesTheNumberedPositions)
{
    // Removing numbers 1 and 3 of the three leaves only the second, which is the one with lat
    // 59.3293.
    const CliRun removed = Cli({QStringLiteral("--yes"), QStringLiteral("positions"), QStringLiteral("remove"), QStringLiteral("1"),
                                QStringLiteral("3")});
    ASSERT_EQ(removed.exitCode, 0) << qPrintable(removed.out.join(QLatin1Char('\n')));
    const QJsonArray left = PositionsOf(Cli({QStringLiteral("positions"), QStringLiteral("list"), QStringLiteral("--json")}));
    ASSERT_EQ(left.size(), 1);
    EXPECT_NEAR(left[0].toObject().value(QStringLiteral("lat")).toDouble(), 59.3293, 1e-4);

    // Only one position is left, so number 5 does not exist. The run fails with exit code 1 and
    // names the number.
    const CliRun wrong = Cli({QStringLiteral("--yes"), QStringLiteral("positions"), QStringLiteral("remove"), QStringLiteral("5")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.out.contains(QStringLiteral("Det finns ingen egen position nr 5")));
}

// A pulled cable while the import is programmed: the next update offers the copy made before it,
// and the device has its old positions back.
TEST_F(PositionsCli, AnImportCutWhileWritingLeavesThePositionsRestorable)
{
    // Arms the emulator to drop the connection partway through the import's writing, as set by
    // UnplugOnCommand's arguments.
    dev->emulator.UnplugOnCommand("d", 3);
    const CliRun cut = Import(Write(QStringLiteral("kameror.gpx"), Gpx(20).toUtf8()));
    EXPECT_EQ(cut.exitCode, 1);
    // The one backup was taken before the write began. It is what the next database update offers
    // to put back.
    EXPECT_EQ(Backups().size(), 1u);
    dev->emulator.Replug();

    const CliRun again = Cli({QStringLiteral("--yes"), QStringLiteral("update-database")});
    const QString out = again.out.join(QLatin1Char('\n'));
    ASSERT_EQ(again.exitCode, 0) << qPrintable(out + again.err);
    EXPECT_TRUE(out.contains(QStringLiteral("Egna positioner som läggs tillbaka: 3 st från "))) << qPrintable(out);
    // The restored count is the fixture's original personal list, not the 20 points of the
    // interrupted import.
    EXPECT_EQ(DeviceEeprom().PersonalCamPos, personal.size());
}

TEST_F(PositionsCli, FilesItCannotReadAndWrongUsageAreRefusedBeforeTheDevice)
{
    // A header without a latitude column is refused with exit code 1 while the file is read.
    const CliRun noColumn = Import(Write(QStringLiteral("fel.csv"), "namn;hastighet\nx;50\n"));
    EXPECT_EQ(noColumn.exitCode, 1);
    EXPECT_TRUE(noColumn.out.join(QLatin1Char('\n')).contains(QStringLiteral("rubrikraden saknar en kolumn för latitud")));
    // Usage errors exit with 2: no subcommand, import without a file, an unknown export format,
    // and a position number that is not a number.
    for (const QStringList& args : {QStringList{QStringLiteral("positions")}, QStringList{QStringLiteral("positions"), QStringLiteral("import")},
                                    QStringList{QStringLiteral("positions"), QStringLiteral("export"), QStringLiteral("--format"),
                                                QStringLiteral("shp"), QStringLiteral("x")},
                                    QStringList{QStringLiteral("positions"), QStringLiteral("remove"), QStringLiteral("två")}})
        EXPECT_EQ(Cli(args).exitCode, 2) << qPrintable(args.join(QLatin1Char(' ')));
    EXPECT_FALSE(DeviceWritten());
}
