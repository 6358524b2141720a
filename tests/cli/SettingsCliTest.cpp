/*
 * Runs the CLI's device commands against the emulated demo Pelkor: info, change-pin,
 * reset-counters, settings show and set, identify and ports. The tests check text and JSON output,
 * exit codes, and the device's memory afterwards. The fixture writes an installation file that
 * points the CLI at the emulator's sysfs and dev roots, with factory PIN 1234. Cli runs the CLI
 * with that file and a settings file in the same temporary home, piping `input` to stdin. Tests
 * change the device through dev.Change and read it back through dev.Settings and dev.Eeprom, so
 * each step sees what earlier runs wrote.
 */
#include "../flows/DemoPelkor.h"
#include "CliRun.h"
#include "QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// pelkorloader-cli on the demo Pelkor, standard input a pipe (not a terminal) fed with `input`.
class SettingsCli : public ::testing::Test {
protected:
    DemoPelkor dev;
    QTemporaryDir home;
    // This initialiser uses home, so home has to stay declared above it.
    QString installation = home.filePath(QStringLiteral("installation.ini"));

    SettingsCli()
    {
        // If the open fails nothing is written, and the failure shows up in the CLI runs rather
        // than here.
        QFile file(installation);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("[Device]\nFactoryPin=1234\nSysfsRoot=%1\nDevRoot=%2\n")
                           .arg(dev.emulator.SysfsRoot(), dev.emulator.DevRoot())
                           .toUtf8());
    }

    // On failure this records a non-fatal failure and still returns the path, so the test goes on
    // and fails at the run.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    // The one document a --json run wrote on stdout.
    static QJsonObject Document(const CliRun& run)
    {
        QJsonParseError error{};
        // RunCli gives stdout as a list of lines, which are joined back with newlines before
        // parsing.
        const QJsonDocument document = QJsonDocument::fromJson(run.out.join(u'\n').toUtf8(), &error);
        // ASSERT_* cannot be used in a function that returns a value. On a parse error the empty
        // object makes every later field check fail as well.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document.object();
    }

    CliRun Cli(const QStringList& arguments, const QByteArray& input = {})
    {
        return RunCli(QStringLiteral(PELKORLOADER_CLI_PATH),
                      QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                                  home.filePath(QStringLiteral("PelkorLoader.ini"))}
                          + arguments,
                      input);
    }
};

// The setting's full display name is its key both in show's "name = value" lines and in set
// arguments.
const QString MaxSpeedName = QStringLiteral(
    "Ange fordonets högsta tillåtna hastighet i km/t. 0=Ingen övre hastighetsgräns, 80=För släp eller tung lastbil");

} // namespace

TEST_F(SettingsCli, InfoEndsWithDone)
{
    const CliRun run = Cli({QStringLiteral("info")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_FALSE(run.out.isEmpty());
    EXPECT_EQ(run.out.last(), QStringLiteral("Klart!"));
    // Any extra argument after info is a usage error, exit 2.
    EXPECT_EQ(Cli({QStringLiteral("info"), QStringLiteral("extra")}).exitCode, 2);
}

TEST_F(SettingsCli, PinsComeFromStandardInputInTheDialogsOrder)
{
    // The lines are read in order: current PIN, new PIN, repeat. The factory PIN 1234 is accepted,
    // and the new "0815" is stored as the number 815.
    CliRun run = Cli({QStringLiteral("change-pin")}, "1234\n0815\n0815\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Pinkod ändrad utan fel")));
    EXPECT_EQ(dev.Settings().pin, 815);

    // After the change, 1234 is refused with exit 1 and the stored PIN stays 815.
    run = Cli({QStringLiteral("change-pin")}, "1234\n1111\n1111\n"); // no longer the PIN
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Fel pinkod")));
    EXPECT_EQ(dev.Settings().pin, 815);

    // A new PIN with a letter in it is refused with exit 1. A PIN given as an argument instead of
    // on stdin is a usage error, exit 2.
    run = Cli({QStringLiteral("change-pin")}, "0815\n12a4\n12a4\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("fyra siffror")));
    EXPECT_EQ(Cli({QStringLiteral("change-pin"), QStringLiteral("0815")}).exitCode, 2);

    // --trip resets only Trip, so retardations stays 4. reset-counters with no counter flag is a
    // usage error, exit 2.
    dev.Change([](EEPROM_data& ee) { ee.Trip = 9000; ee.retardations = 4; });
    run = Cli({QStringLiteral("reset-counters"), QStringLiteral("--trip")}, "0815\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(dev.Settings().Trip, 0);
    EXPECT_EQ(dev.Settings().retardations, 4);
    EXPECT_EQ(Cli({QStringLiteral("reset-counters")}).exitCode, 2);
}

TEST_F(SettingsCli, ShowSetAndCarryToAnotherDevice)
{
    const CliRun shown = Cli({QStringLiteral("settings"), QStringLiteral("show")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Visningsläge = Fordonets hastighet [SPE]")));
    EXPECT_TRUE(shown.out.contains(MaxSpeedName + QStringLiteral(" = 0")));
    // The run's own lines are comments of the file.
    EXPECT_EQ(shown.out.first(), QStringLiteral("# Söker efter enhet..."));
    EXPECT_TRUE(shown.out.contains(QStringLiteral("# GPS/GNSS modul: AXN_1.10 0003 ")));

    // A raw snapshot of memory, compared byte for byte after the refusal and after the round trip.
    const std::vector<uint8_t> before = dev.Eeprom();
    // The own colour scheme's threshold under the standard scheme would be ignored: a refusal,
    // said as one, and nothing written.
    CliRun run = Cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Gul gräns 40 = 5")});
    EXPECT_EQ(run.exitCode, 1);
    // The refusal is the last stdout line, with exit 1. It must not be worded as an abort.
    EXPECT_EQ(run.out.last(), QStringLiteral("Inställningarna sparades inte: \"Gul gräns 40\" = 5 sparas inte: gäller "
                                             "bara färgschemat \"Egen inställning\""));
    EXPECT_FALSE(run.out.join(u'\n').contains(QStringLiteral("avbruten")));
    EXPECT_EQ(dev.Eeprom(), before);

    // The name=value form without spaces is accepted too.
    run = Cli({QStringLiteral("settings"), QStringLiteral("set"), MaxSpeedName + QStringLiteral("=80")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(dev.Settings().MaxSpeed, 80);

    // What show wrote goes back with --from: the earlier value returns, nothing else changes.
    const QString file = Write(QStringLiteral("inställningar.txt"), shown.out.join(QLatin1Char('\n')).toUtf8());
    // Feeding back show's output sets MaxSpeed from 80 back to 0, which makes memory equal to the
    // snapshot again.
    run = Cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("--from"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.last(), QStringLiteral("Sparat utan fel."));
    EXPECT_EQ(dev.Eeprom(), before);

    // A line the reader does not know refuses the whole file, named by its number, before the
    // device is even looked for; an unknown name once the device says which names there are.
    QStringList lines = shown.out;
    // MaxSpeed becomes 90, and a line without "=" goes in at index 4, which is reported as rad 5
    // because line numbers start at 1.
    lines[lines.indexOf(MaxSpeedName + QStringLiteral(" = 0"))] = MaxSpeedName + QStringLiteral(" = 90");
    lines.insert(4, QStringLiteral("Visa allt"));
    const QString bad = Write(QStringLiteral("fel.txt"), lines.join(QLatin1Char('\n')).toUtf8());
    run = Cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("--from"), bad});
    EXPECT_EQ(run.exitCode, 1);
    // Refused before the device is looked for: a failure, not a log line, so on stderr.
    EXPECT_TRUE(run.out.isEmpty());
    // The whole file is refused, so the 90 on another line is never written either.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Inställningarna sparades inte: %1: rad 5: väntade NAMN = VÄRDE, fick: Visa allt\n").arg(bad)))
        << run.err.toStdString();
    // With "= ja" the line parses, but the name is unknown. That is only found once the device is
    // reached, so the message is the last stdout line and memory still matches the snapshot.
    lines[4] = QStringLiteral("Visa allt = ja");
    Write(QStringLiteral("fel.txt"), lines.join(QLatin1Char('\n')).toUtf8());
    run = Cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("--from"), bad});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.last(), QStringLiteral("Inställningarna sparades inte: rad 5: okänd inställning: Visa allt"));
    EXPECT_EQ(dev.Eeprom(), before);
}

// settings show --json: one document on stdout with the device's values, the log on stderr; the
// same document, edited, goes back with set --from.
TEST_F(SettingsCli, SettingsAsJson)
{
    // Non-default values are set first, so show cannot pass on default values alone.
    dev.Change([](EEPROM_data& ee) {
        ee.MaxSpeed = 110;
        ee.TriggerVolt = 63;
        ee.flags2.Set(FLAGS2_TYPE::HalfHourSignal, true);
    });
    const CliRun shown = Cli({QStringLiteral("settings"), QStringLiteral("show"), QStringLiteral("--json")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.err.contains(QStringLiteral("Söker efter enhet...")));
    const QJsonObject json = Document(shown);
    EXPECT_EQ(json[u"family"].toString(), QStringLiteral("Pelkor"));
    EXPECT_EQ(json[u"gnssModule"].toString(), QStringLiteral("AXN_1.10 0003"));
    const QJsonObject settings = json[u"settings"].toObject();
    const EEPROM_data ee = dev.Settings();
    EXPECT_EQ(settings[u"maxSpeed"][u"value"].toInt(-1), ee.MaxSpeed);
    EXPECT_EQ(settings[u"maxSpeed"][u"name"].toString(), MaxSpeedName);
    // TriggerVolt 63 appears as logMinVolts 12.6.
    EXPECT_DOUBLE_EQ(settings[u"logMinVolts"][u"value"].toDouble(), 12.6);
    EXPECT_EQ(settings[u"halfHourSignal"][u"value"], QJsonValue(true));
    EXPECT_EQ(settings[u"displayMode"][u"value"].toString(), QStringLiteral("Fordonets hastighet [SPE]"));
    EXPECT_EQ(settings[u"gnssBaud"][u"value"].toString(), QStringLiteral("9600"));
    EXPECT_EQ(settings[u"lookAhead"][u"readOnly"], QJsonValue(true));
    EXPECT_EQ(settings[u"newLimitMs"][u"value"].toInt(), 2010);

    QJsonObject edited = json;
    QJsonObject values = settings;
    QJsonObject maxSpeed = values[u"maxSpeed"].toObject();
    maxSpeed[u"value"] = 80;
    values[u"maxSpeed"] = maxSpeed;
    // The rest of the document goes back as shown, including logMinVolts, so TriggerVolt must
    // still read 63 afterwards.
    values[u"halfHourSignal"] = false; // a bare value does as well
    edited[u"settings"] = values;
    const QString file = Write(QStringLiteral("inställningar.json"), QJsonDocument(edited).toJson());
    const CliRun run = Cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("--from"), file});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.out.join(u'\n') + run.err);
    EXPECT_EQ(dev.Settings().MaxSpeed, 80);
    EXPECT_FALSE(dev.Settings().flags2.Get(FLAGS2_TYPE::HalfHourSignal));
    EXPECT_EQ(dev.Settings().TriggerVolt, 63);
}

TEST_F(SettingsCli, InformationAsJson)
{
    const CliRun run = Cli({QStringLiteral("info"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With --json even the final Klart! line goes to stderr.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Klart!")));
    const QJsonObject json = Document(run);
    const EEPROM_data ee = dev.Settings();
    EXPECT_EQ(json[u"family"].toString(), QStringLiteral("Pelkor"));
    EXPECT_EQ(json[u"serial"].toString(), QStringLiteral("0000DE3000C0FFEE"));
    EXPECT_EQ(json[u"flashMegabits"].toInt(), 128);
    EXPECT_NEAR(json[u"lastPosition"][u"lat"].toDouble(), ee.lat, 1e-5);
    EXPECT_NEAR(json[u"lastPosition"][u"lon"].toDouble(), ee.lon, 1e-5);
    EXPECT_NEAR(json[u"tripMetres"].toDouble(), ee.Trip, 0.05);
    const QDateTime lastPoint = QDateTime::fromString(json[u"lastPointTime"].toString(), Qt::ISODate);
    // The time is compared in UTC against the memory's fields, where the year is stored as an
    // offset from 2000. The pattern then requires an explicit offset or Z at the end of the text.
    EXPECT_EQ(lastPoint.toUTC(), QDateTime(QDate(2000 + ee.Year, ee.Month, ee.Day), QTime(ee.Hour, ee.Minute, ee.Second), QTimeZone::utc()));
    EXPECT_TRUE(json[u"lastPointTime"].toString().contains(QRegularExpression(QStringLiteral("([+-]\\d\\d:\\d\\d|Z)$"))));
    EXPECT_EQ(json[u"databaseInstalled"][u"date"].toString(),
              QDate(2000 + ee.DB_Year, ee.DB_Month, ee.DB_Day).toString(Qt::ISODate));
    EXPECT_EQ(json[u"logbook"][u"entries"].toInt(-1), ee.LoggerCount);
    // brakings is null exactly when the retardations counter holds 0xFFFF.
    EXPECT_EQ(json[u"brakings"].isNull(), ee.retardations == 0xFFFF);
    const QJsonObject personal = json[u"personalPositions"].toObject();
    ASSERT_EQ(personal[u"count"].toInt(), 3);
    EXPECT_NEAR(personal[u"positions"][0][u"lat"].toDouble(), 57.7041, 1e-4);
    EXPECT_EQ(personal[u"positions"][0][u"speedLimit"].toInt(), 50);
    EXPECT_EQ(personal[u"positions"][2][u"country"].toString(), QStringLiteral("se"));
}

TEST_F(SettingsCli, IdentityAndAdaptersAsJson)
{
    CliRun run = Cli({QStringLiteral("identify"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonObject json = Document(run);
    EXPECT_EQ(json[u"serial"].toString(), QStringLiteral("0000DE3000C0FFEE"));
    EXPECT_EQ(json[u"family"].toString(), QStringLiteral("Pelkor"));
    EXPECT_EQ(json[u"firmware"][u"major"].toInt(), 2);
    EXPECT_EQ(json[u"firmware"][u"minor"].toInt(), 1);
    // 16 MiB matches the 128 megabits that info reports.
    EXPECT_EQ(json[u"flashBytes"].toInteger(), qint64(16) * 1024 * 1024);
    EXPECT_EQ(json[u"capabilities"][u"logbook"], QJsonValue(true));
    EXPECT_EQ(json[u"capabilities"][u"cameraWarning"], QJsonValue(true));
    EXPECT_TRUE(json[u"statusLine"].toString().endsWith(QStringLiteral("ID: 0x0000DE3000C0FFEE")));

    run = Cli({QStringLiteral("ports"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    json = Document(run);
    const QJsonArray adapters = json[u"adapters"].toArray();
    ASSERT_EQ(adapters.size(), 1);
    // Adapter ids are lowercase hex text. node is DevRoot joined to the tty name.
    EXPECT_EQ(adapters[0][u"vendorId"].toString(), QStringLiteral("04d8"));
    EXPECT_EQ(adapters[0][u"productId"].toString(), QStringLiteral("ff16"));
    EXPECT_EQ(adapters[0][u"kind"].toString(), QStringLiteral("maker"));
    EXPECT_EQ(adapters[0][u"node"].toString(), dev.emulator.DevRoot() + QLatin1Char('/') + adapters[0][u"tty"].toString());
}
