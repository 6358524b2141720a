#include "UpdateCli.h"

#include <csignal>
#include <thread>

TEST_F(UpdateDatabaseCli, UpdatesAndEndsWithTheSuccessLine)
{
    const CliRun run = Cli({QStringLiteral("--yes"), QStringLiteral("update-database"), QStringLiteral("--personal"),
                            QStringLiteral("keep"), QStringLiteral("--reserve"), QStringLiteral("30")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out.join(QLatin1Char('\n')) + run.err);
    EXPECT_EQ(run.out.first(), QStringLiteral("Söker efter enhet..."));
    EXPECT_EQ(run.out.last(), QStringLiteral("Uppdatering slutförd"));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Reserverar minne för att spara egna positioner: 30")));
    // The reserve given on the command line is stored in the settings, where a later run without
    // --reserve finds it.
    EXPECT_EQ(settings.PersonalCams(), 30);
    // Same bytes as Behind(personal, 30): the three kept positions, then 30 empty slots of 10
    // bytes each, 300 bytes of 0xFF.
    const std::vector<uint8_t> expected = newDatabase.Image([&] {
        std::vector<uint8_t> behind = Encode(personal);
        behind.resize(behind.size() + 300, 0xFF);
        return behind;
    }());
    const std::vector<uint8_t> flash = DeviceFlash();
    // Only the image's length is compared, so flash beyond it does not take part.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), flash.begin()));
}

TEST_F(UpdateDatabaseCli, AChoiceNobodyCanMakeEndsWithAClearMessage)
{
    struct Case {
        const char* name;
        // Runs on this fixture before the command; its changes are not undone, so each case sees
        // what earlier cases left behind.
        std::function<void(UpdateDatabaseCli&)> arrange;
        QStringList arguments;
        const char* message; // on stderr
        const char* lastLine;
    };
    const Case cases[] = {
        {"personal positions without --personal", [](UpdateDatabaseCli&) {}, {QStringLiteral("update-database")},
         "ange --personal keep", "Operationen avbruten av användaren"},
        {"two databases without --database",
         [](UpdateDatabaseCli& f) {
             // Two offers, so the database cannot be chosen without --database or a terminal.
             f.ServeDatabases({{QStringLiteral("Norden.bin"), QStringLiteral("Norden")}, {QStringLiteral("Syd.bin"), QStringLiteral("Syd")}});
         },
         {QStringLiteral("update-database"), QStringLiteral("--personal"), QStringLiteral("drop")},
         "ange --database N (1-2)", "Operationen avbruten av användaren."},
        {"once-a-day question without --yes",
         [](UpdateDatabaseCli& f) {
             const QDate today = QDate::currentDate();
             f.EditEeprom([&](EEPROM_data& ee) {
                 // Stamps today's real date as the device's database date (year stored minus
                 // 2000), which brings up the once-a-day question.
                 ee.DB_Year = uint8_t(today.year() - 2000), ee.DB_Month = uint8_t(today.month()), ee.DB_Day = uint8_t(today.day());
             });
         },
         {QStringLiteral("update-database"), QStringLiteral("--personal"), QStringLiteral("keep")},
         // Nobody cancelled: the line before the flow's own says the default answer was taken.
         "vill du fortsätta? Nej (förvalt svar; --yes svarar Ja)", "Operationen avbruten av användaren"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        // Clears the received commands so DeviceWritten judges only this case's run.
        dev->emulator.WithState([](devicesim::DeviceState& s) { s.received.clear(); });
        const CliRun run = Cli(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(run.err);
        ASSERT_FALSE(run.out.isEmpty());
        EXPECT_EQ(run.out.last(), QString::fromUtf8(c.lastLine));
        EXPECT_FALSE(DeviceWritten());
        // Puts back the single offer, so the third case runs with one database after the second
        // case served two.
        ServeDatabases({{QStringLiteral("Norden.bin"), QStringLiteral("Norden 2026-03")}});
    }
}

TEST_F(UpdateDatabaseCli, OnATerminalTheOpenChoicesAreAsked)
{
    ServeDatabases({{QStringLiteral("Norden.bin"), QStringLiteral("Norden")}, {QStringLiteral("Syd.bin"), QStringLiteral("Syd")}});
    // A wrong answer is asked again; then keep the positions, then the second database.
    const CliRun run = Cli({QStringLiteral("update-database")}, "kanske\nb\n7\n2\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out.join(QLatin1Char('\n')) + run.err);
    // Questions and the numbered lists go to stderr, while the outcome lines go to stdout.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Skall dina egna positioner ligga kvar i enheten?")));
    // The position list starts with the first kept position, whose latitude is 57.41932.
    EXPECT_TRUE(run.err.contains(QStringLiteral("  1: Lat: 57")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("  2: Syd")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Vald databas: Syd")));
    // All three positions were kept, so the device's count stays at 3.
    EXPECT_EQ(DeviceEeprom().PersonalCamPos, 3);
}

TEST_F(UpdateDatabaseCli, UsageErrorsExitWith2)
{
    // Each case is rejected before the flow starts: an unknown --personal value, database number
    // 0, a negative reserve, saving and uploading the positions together, an unknown option, and
    // export-kml without a file.
    const QStringList cases[] = {
        {QStringLiteral("update-database"), QStringLiteral("--personal"), QStringLiteral("maybe")},
        {QStringLiteral("update-database"), QStringLiteral("--database"), QStringLiteral("0")},
        {QStringLiteral("update-database"), QStringLiteral("--reserve"), QStringLiteral("-1")},
        {QStringLiteral("update-database"), QStringLiteral("--save-personal"), QStringLiteral("x.Vigilnav"),
         QStringLiteral("--upload-personal")},
        {QStringLiteral("update-database"), QStringLiteral("--frobnicate")},
        {QStringLiteral("export-kml")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(QLatin1Char(' '))));
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The received commands are never cleared in this test, so this one check covers every case.
    EXPECT_FALSE(DeviceWritten());
}

TEST_F(UpdateDatabaseCli, ExportsThePersonalPositionsAsKml)
{
    const QString file = home.filePath(QStringLiteral("egna.kml"));
    const CliRun run = Cli({QStringLiteral("export-kml"), file});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out.join(QLatin1Char('\n')) + run.err);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Antal befintliga egna positioner: 3")));
    EXPECT_EQ(run.out.last(), QStringLiteral("Positionerna sparade i: ") + file);
    QFile kml(file);
    ASSERT_TRUE(kml.open(QIODevice::ReadOnly));
    const QByteArray text = kml.readAll();
    // One placemark for each of the fixture's three personal positions.
    EXPECT_EQ(text.count("<Placemark>"), 3);
    // Longitude comes before latitude, each with five decimals: 11.5798 is written as 11.57980.
    EXPECT_TRUE(text.contains("<coordinates>11.57980,57.41932,0</coordinates>"));
    EXPECT_FALSE(DeviceWritten());
}
// Ctrl-C while the flash is programmed: the command stops at a block boundary, detaches, says
// what happened and where the positions are kept, and the device answers the next command.
TEST_F(UpdateDatabaseCli, AnInterruptStopsTheInstallationAndLeavesTheDeviceUsable)
{
    // The 20 ms delay keeps programming slow enough for the polling below to see it begin.
    dev->emulator.WithState([](devicesim::DeviceState& s) { s.answerDelay = std::chrono::milliseconds(20); });
    // Counts the received commands starting with 'd', the flash-programming commands that
    // DeviceWritten also looks for.
    const auto programmed = [this] {
        return dev->emulator.WithState([](devicesim::DeviceState& s) {
            return std::count_if(s.received.begin(), s.received.end(), [](const auto& c) { return c.front() == 'd'; });
        });
    };
    QProcess cli;
    Start(cli, {QStringLiteral("--yes"), QStringLiteral("update-database"), QStringLiteral("--personal"), QStringLiteral("keep")});
    ASSERT_TRUE(cli.waitForStarted());
    // Polls for up to 6000 × 10 ms = 60 s, and stops early if the process ends first.
    for (int i = 0; i < 6000 && programmed() < 1 && cli.state() == QProcess::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(programmed(), 1) << cli.readAllStandardOutput().toStdString();
    // Slow enough now that the interrupt surely comes while blocks remain.
    dev->emulator.WithState([](devicesim::DeviceState& s) { s.answerDelay = std::chrono::milliseconds(500); });
    ::kill(pid_t(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    const QStringList out = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The cancellation is the second-to-last line, because the backup location is printed after
    // it.
    EXPECT_EQ(out.value(out.size() - 2), QStringLiteral("Operationen avbruten av användaren")) << qPrintable(out.join(QLatin1Char('\n')));
    EXPECT_TRUE(out.last().startsWith(QStringLiteral("Egna positioner finns säkerhetskopierade i: "))) << qPrintable(out.last());
    // The detach's last command may still be on its way to the device.
    const auto inCommandMode = [this] { return dev->emulator.WithState([](devicesim::DeviceState& s) { return s.commandMode; }); };
    // Waits up to 200 × 10 ms = 2 s for the device to leave command mode.
    for (int i = 0; i < 200 && inCommandMode(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(inCommandMode());

    // Removes the delay so identify runs at normal speed and shows the device still answers.
    dev->emulator.WithState([](devicesim::DeviceState& s) { s.answerDelay = {}; });
    const CliRun identify = Cli({QStringLiteral("identify")});
    EXPECT_EQ(identify.exitCode, 0) << qPrintable(identify.out.join(QLatin1Char('\n')) + identify.err);
}

// A pulled cable while the new database is programmed leaves the device's positions unreadable;
// plugged in again, the next update puts the copy the cut run made back as kept positions.
TEST_F(UpdateDatabaseCli, ACutInstallationGetsItsPositionsBackAtTheNextUpdate)
{
    // The emulated cable is pulled on a 'd' command, partway through writing the new database.
    dev->emulator.UnplugOnCommand("d", 3);
    const CliRun cut = Cli({QStringLiteral("--yes"), QStringLiteral("update-database"), QStringLiteral("--personal"),
                            QStringLiteral("keep"), QStringLiteral("--reserve"), QStringLiteral("30")});
    EXPECT_EQ(cut.exitCode, 1);
    ASSERT_FALSE(cut.out.isEmpty());
    EXPECT_EQ(cut.out.last(), QStringLiteral("Databasuppdatering misslyckades.")) << qPrintable(cut.out.join(QLatin1Char('\n')));
    dev->emulator.Replug();

    // No --personal this time: with the positions unreadable, --yes answers the question about
    // putting the saved copy back.
    const CliRun again = Cli({QStringLiteral("--yes"), QStringLiteral("update-database")});
    const QString out = again.out.join(QLatin1Char('\n'));
    ASSERT_EQ(again.exitCode, 0) << qPrintable(out + again.err);
    EXPECT_TRUE(out.contains(QStringLiteral("Egna positioner som inte kunde läsas: 3"))) << qPrintable(out);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Vill du lägga tillbaka dem i enheten? Ja (--yes)"))) << qPrintable(again.err);
    EXPECT_TRUE(out.contains(QStringLiteral("Egna positioner som läggs tillbaka: 3 st från "))) << qPrintable(out);
    EXPECT_EQ(again.out.last(), QStringLiteral("Uppdatering slutförd"));
    // The restored positions are followed by 30 reserved slots, the reserve the cut run stored in
    // the settings.
    const std::vector<uint8_t> expected = newDatabase.Image(Behind(personal, 30));
    const std::vector<uint8_t> flash = DeviceFlash();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), flash.begin()));
    // The device's count again matches the three positions that were put back.
    EXPECT_EQ(DeviceEeprom().PersonalCamPos, personal.size());
}
