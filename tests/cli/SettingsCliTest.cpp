#include "../flows/DemoPelkor.h"
#include "QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// pelkorloader-cli on the demo Pelkor, standard input a pipe (not a terminal) fed with `input`.
class SettingsCli : public ::testing::Test {
protected:
    DemoPelkor dev;
    QTemporaryDir home;
    QString installation = home.filePath(QStringLiteral("installation.ini"));

    SettingsCli()
    {
        QFile file(installation);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("[Device]\nFactoryPin=1234\nSysfsRoot=%1\nDevRoot=%2\n")
                           .arg(dev.emulator.SysfsRoot(), dev.emulator.DevRoot())
                           .toUtf8());
    }

    CliRun Cli(const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess cli;
        cli.start(QStringLiteral(PELKORLOADER_CLI_PATH),
                  QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                              home.filePath(QStringLiteral("PelkorLoader.ini"))} +
                      arguments);
        cli.write(input);
        cli.closeWriteChannel();
        CliRun run;
        if (!cli.waitForFinished(120000))
            return run;
        run.exitCode = cli.exitCode();
        run.out = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(cli.readAllStandardError());
        return run;
    }
};

const QString MaxSpeedName = QStringLiteral(
    "Ange fordonets högsta tillåtna hastighet i km/t. 0=Ingen övre hastighetsgräns, 80=För släp eller tung lastbil");

} // namespace

TEST_F(SettingsCli, InfoEndsWithDone)
{
    const CliRun run = Cli({QStringLiteral("info")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_FALSE(run.out.isEmpty());
    EXPECT_EQ(run.out.last(), QStringLiteral("Klart!"));
    EXPECT_EQ(Cli({QStringLiteral("info"), QStringLiteral("extra")}).exitCode, 2);
}

TEST_F(SettingsCli, PinsComeFromStandardInputInTheDialogsOrder)
{
    CliRun run = Cli({QStringLiteral("change-pin")}, "1234\n0815\n0815\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Pinkod ändrad utan fel")));
    EXPECT_EQ(dev.Settings().pin, 815);

    run = Cli({QStringLiteral("change-pin")}, "1234\n1111\n1111\n"); // no longer the PIN
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Fel pinkod")));
    EXPECT_EQ(dev.Settings().pin, 815);

    run = Cli({QStringLiteral("change-pin")}, "0815\n12a4\n12a4\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("fyra siffror")));
    EXPECT_EQ(Cli({QStringLiteral("change-pin"), QStringLiteral("0815")}).exitCode, 2);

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

    const std::vector<uint8_t> before = dev.Eeprom();
    CliRun run = Cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Okänd=ja")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("okänd inställning")));
    run = Cli({QStringLiteral("settings"), QStringLiteral("set"), MaxSpeedName + QStringLiteral("=300")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("tar värden från 0 till 255")));
    EXPECT_EQ(dev.Eeprom(), before); // nothing written for a refusal

    run = Cli({QStringLiteral("settings"), QStringLiteral("set"), MaxSpeedName + QStringLiteral("=80")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(dev.Settings().MaxSpeed, 80);

    // What show wrote goes back with --from: the earlier value returns, nothing else changes.
    const QString file = home.filePath(QStringLiteral("inställningar.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(shown.out.join(QLatin1Char('\n')).toUtf8());
    out.close();
    run = Cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("--from"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(dev.Eeprom(), before);
}
