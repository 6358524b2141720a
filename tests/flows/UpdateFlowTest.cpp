/*
 * Tests that drive the database update against an emulated device, a scripted user (ask) and a
 * recording log, then check the device's flash and settings memory, the log lines and what the
 * user was asked. Each test arranges the device, the vendor's offer or the scripted answers first,
 * calls Run, and then inspects the result. The parameterised StopCase suite covers runs that end
 * before anything is written. The last test calls UploadName directly, with no device.
 */
#include "UpdateFixture.h"

#include "FileBytes.h"
#include "QtPrinters.h"

#include <QFile>

#include "cameras/PersonalCams.h"
#include "records/Pic32.h"

TEST_F(UpdateFixture, KeepingThePositionsPutsThemRightBehindTheNewCameras)
{
    // The user unchecks "Giltig" for the second position: it is not written back.
    ask.edit = [](TVigilPelkor& device) { device.PersonalCamList[1].Flags &= ~0x01; };
    // Snapshot taken before the run, so the bytes above the new image can be compared with it
    // afterwards.
    const std::vector<uint8_t> before = DeviceFlash();

    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));

    // Only the first and third positions are expected behind the new cameras, because the edit
    // above cleared bit 0x01 of the second; Reserve empty slots follow them.
    const std::vector<uint8_t> expected = newDatabase.Image(Behind({personal[0], personal[2]}, Reserve));
    const std::vector<uint8_t> flash = DeviceFlash();
    ASSERT_EQ(FirstDifference(expected, flash), -1) << "the new image, byte for byte";
    // Compares from the end of the expected image to the end of flash with the same range of the
    // snapshot, so flash must be no shorter than before.
    EXPECT_TRUE(std::equal(flash.begin() + long(expected.size()), flash.end(), before.begin() + long(expected.size())))
        << "nothing above the image is touched, the drive log included";

    const EEPROM_data ee = DeviceEeprom();
    // Two positions were kept (0 and 2), so the settings memory records 2.
    EXPECT_EQ(ee.PersonalCamPos, 2);
    EXPECT_EQ(ee.DB_Year, 26);
    EXPECT_EQ(ee.DB_Month, 3);
    EXPECT_EQ(ee.DB_Day, 15);
    EXPECT_EQ(ee.BL_VerLo, 2);
    EXPECT_EQ(ee.BL_VerHi, 70);

    // One entry means only the personal-positions dialog was shown, with 3 found and a reserve of
    // 50; with one database there is no selection question.
    EXPECT_EQ(ask.asked, QStringList{QStringLiteral("egna positioner: 3, reserv 50")}) << "one database: no selection";
    EXPECT_EQ(log.lines.first(), QStringLiteral("Söker efter enhet..."));
    // These lines are only checked for presence, not for their order; only the first and last
    // lines are pinned.
    for (const char* line : {"Söker efter passande databas...", "Antal befintliga egna positioner: 3",
                             "Reserverar minne för att spara egna positioner: 50", "Vald databas: Norden 2026-03",
                             "Programmerar...", "Fartkameror"})
        EXPECT_TRUE(log.lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(log.lines.last(), QStringLiteral("Uppdatering slutförd"));
    EXPECT_FALSE(ab().IsConnected);
    // A capacity of 0, not just an empty buffer, shows the image's memory was released.
    EXPECT_EQ(ab().DatabaseList[0].buffer.capacity(), 0u) << "the installed image's memory is given back";
}

TEST_F(UpdateFixture, DroppingThePositionsStillReservesRoom)
{
    ask.personal.keep = PersonalCamsKeep::Drop;
    ask.personal.reserve = 20; // changed in the dialog: remembered for the next time
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    // With Drop and a reserve of 20, the image holds no personal positions, only 20 reserved
    // slots.
    const std::vector<uint8_t> expected = newDatabase.Image(Behind({}, 20));
    const std::vector<uint8_t> flash = DeviceFlash();
    EXPECT_EQ(FirstDifference(expected, flash), -1);
    EXPECT_EQ(DeviceEeprom().PersonalCamPos, 0);
    // The reserve entered in the dialog is written back to the settings, as the settings' value of
    // 20 shows.
    EXPECT_EQ(settings.PersonalCams(), 20);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Reserverar minne för att spara egna positioner: 20")));
}

TEST_F(UpdateFixture, WithoutPersonalPositionsNoDialogIsShown)
{
    // With no personal positions on the device, the dialog and the backup are both skipped and the
    // default Reserve is used.
    EditEeprom([](EEPROM_data& ee) { ee.PersonalCamPos = 0; });
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(ask.asked.isEmpty());
    EXPECT_TRUE(Backups().isEmpty());
    const std::vector<uint8_t> expected = newDatabase.Image(Behind({}, Reserve));
    EXPECT_EQ(FirstDifference(expected, DeviceFlash()), -1);
}

TEST_F(UpdateFixture, AFaultWhileProgrammingEndsTheRunAndTheBackupKeepsThePositions)
{
    dev->emulator.WithState([](devicesim::DeviceState& s) {
        // One fault entry makes the emulated flash refuse a program command, so programming fails
        // partway.
        devicesim::Flash(s).faults.refusedPrograms.push_back({528 * 3, 0x01, 1000});
    });
    EXPECT_FALSE(Run());
    ASSERT_GE(log.lines.size(), 2);
    EXPECT_EQ(log.lines.last(), QStringLiteral("Databasuppdatering misslyckades."));
    // The device's error text is logged just before the general failure line.
    EXPECT_EQ(log.lines[log.lines.size() - 2], ab().ErrorString);
    EXPECT_FALSE(ab().ErrorString.isEmpty());
    EXPECT_FALSE(ab().IsConnected);
    EXPECT_EQ(ab().DatabaseList[0].buffer.capacity(), 0u) << "the image's memory is given back after a failure too";

    const QStringList backups = Backups();
    // The backup was written before programming, so it survives the failure.
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(QStringLiteral("egna-positioner-0012345678ABCDEF-")));
    const QString path = home.filePath(QStringLiteral("data/pelkorloader/") + backups[0]);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Egna positioner säkerhetskopierade till: ") + path));
    const QByteArray saved = ReadAll(path);
    // The file holds every personal position as 330-byte records, 3 × 330 = 990 bytes; record i
    // starts at 330 × i.
    ASSERT_EQ(saved.size(), 3 * 330);
    for (size_t i = 0; i < personal.size(); ++i) {
        FileRecord record;
        std::memcpy(&record, saved.constData() + 330 * i, sizeof record);
        EXPECT_FLOAT_EQ(Pic32ToFloat(record.Latitude), personal[i].lat);
        EXPECT_FLOAT_EQ(Pic32ToFloat(record.Longitude), personal[i].lon);
        EXPECT_EQ(record.SpeedLimit, personal[i].speed);
    }
}

// Every way the user (or the server) can stop the run before anything is installed.
struct StopCase {
    const char* name;
    // Sets up the fixture before Run so that the run stops at the wanted point.
    std::function<void(UpdateFixture&)> arrange;
    // Compared exactly, trailing period included: the cases end with different texts.
    const char* lastLine;
    const char* lastAsked = ""; // what the user was shown last, when anything
};

class StoppedUpdate : public UpdateFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedUpdate, EndsWithItsLineAndWritesNothing)
{
    GetParam().arrange(*this);
    EXPECT_FALSE(Run());
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_EQ(log.lines.last(), QString::fromUtf8(GetParam().lastLine)) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_FALSE(DeviceWritten());
    EXPECT_FALSE(ab().IsConnected);
    // An empty lastAsked skips the question check; otherwise the last thing shown to the user must
    // match it.
    if (*GetParam().lastAsked != 0) {
        ASSERT_FALSE(ask.asked.isEmpty());
        EXPECT_EQ(ask.asked.last(), QString::fromUtf8(GetParam().lastAsked));
    }
}

INSTANTIATE_TEST_SUITE_P(
    UpdateFlow, StoppedUpdate,
    ::testing::Values(
        StopCase{"OnceADayNo",
                 [](UpdateFixture& f) {
                     // The comma operator sets all three fields, making the device's database date
                     // today's, so the once-a-day question comes and is answered no.
                     f.EditEeprom([](EEPROM_data& ee) { ee.DB_Year = 26, ee.DB_Month = 3, ee.DB_Day = 15; });
                     f.ask.yesNo = {false};
                 },
                 "Operationen avbruten av användaren",
                 "fråga: Databasen har redan programmerats en gång idag, om du programmerar igen så ersätts tidigare "
                 "databas, vill du fortsätta?"},
        StopCase{"PersonalDialogCancelled", [](UpdateFixture& f) { f.ask.personal.accepted = false; },
                 "Operationen avbruten av användaren"},
        StopCase{"SelectionCancelled",
                 [](UpdateFixture& f) {
                     // Two databases force a selection; nothing is chosen, so the run stops with
                     // the cancellation line.
                     f.ServeDatabases({{QStringLiteral("Norden.bin"), QStringLiteral("Norden")},
                                       {QStringLiteral("Syd.bin"), QStringLiteral("Syd")}});
                 },
                 "Operationen avbruten av användaren.", "välj bland: Norden|Syd"},
        StopCase{"DamagedDatabaseNotReplaced",
                 [](UpdateFixture& f) {
                     std::vector<uint8_t> flash = f.DeviceFlash();
                     flash[0] = 0; // no valid flash area map
                     f.SetDeviceFlash(flash);
                     // The user declines to replace the damaged database, so the run ends without
                     // writing.
                     f.ask.yesNo = {false};
                 },
                 "Operationen avbruten",
                 "fråga: Befintlig databas är troligen skadad, vill du försöka ersätta den med en ny?"},
        StopCase{"NoDatabaseForThisFirmware",
                 [](UpdateFixture& f) {
                     // Changing this field of the listing line leaves no database that suits the
                     // device's firmware.
                     f.vendor.Serve(QStringLiteral("pelkor.txt"), DbLine(QStringLiteral("Norden.bin"), 1).replace("0201 ", "0300 "));
                 },
                 "Ingen passande databas funnen.",
                 "meddelande: Ingen passande databas tillgänglig. Detta kan bero på att du har en gammal firmware "
                 "version, uppdatera firmware först, sedan gör du ett nytt försök att uppdatera databasen"}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

TEST_F(UpdateFixture, SeveralDatabasesAreListedAndTheChosenOneInstalled)
{
    ServeDatabases({{QStringLiteral("Norden.bin"), QStringLiteral("Norden")}, {QStringLiteral("Syd.bin"), QStringLiteral("Syd")}});
    // Index 1 picks the second entry, Syd, as the "Vald databas: Syd" line confirms.
    ask.choice = 1;
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    const qsizetype count = log.lines.indexOf(QStringLiteral("Antal passande databaser att välja bland: 2"));
    ASSERT_GE(count, 0);
    // The count line is followed by the names in the order they were served.
    EXPECT_EQ(log.lines.mid(count + 1, 2), (QStringList{QStringLiteral("Norden"), QStringLiteral("Syd")}));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Vald databas: Syd")));
    EXPECT_FALSE(vendor.CallsTo(QStringLiteral("/pelkor/Syd.zip")).isEmpty());
    EXPECT_TRUE(vendor.CallsTo(QStringLiteral("/pelkor/Norden.zip")).isEmpty()) << "only the chosen one is fetched";
}

TEST_F(UpdateFixture, TheOnceADayQuestionComesOnlyWhenTheDatabaseIsFromToday)
{
    const QString question = QStringLiteral("fråga: Databasen har redan programmerats en gång idag, om du programmerar igen så "
                                            "ersätts tidigare databas, vill du fortsätta?");
    // Day 14 is a day before the new database's date, so the first run is not asked.
    EditEeprom([](EEPROM_data& ee) { ee.DB_Year = 26, ee.DB_Month = 3, ee.DB_Day = 14; });
    ASSERT_TRUE(Run());
    EXPECT_FALSE(ask.asked.contains(question)) << "installed yesterday";

    // Now the device carries today's date: Yes goes on.
    ask.asked.clear();
    // After the first run the device carries today's date, so the question comes and yes lets it
    // go on.
    ask.yesNo = {true};
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(ask.asked.first(), question);

    // After a firmware update the run is forced and does not ask.
    ask.asked.clear();
    // Connects by hand because UpdateDatabase is called directly; its true argument marks the run
    // as forced, so the question is skipped even though the date is today's.
    ASSERT_TRUE(ab().Connect(true, true, true, true));
    DatabaseUpdateFlow flow(ab(), log, ask, settings);
    EXPECT_TRUE(flow.UpdateDatabase(true));
    ab().Disconnect();
    EXPECT_FALSE(ask.asked.contains(question));
}

TEST_F(UpdateFixture, ADamagedDatabaseIsReplacedWhenTheUserAgrees)
{
    // With the map broken, the positions cannot be read, so the new image has none behind it and
    // the settings memory records 0.
    BreakMap();
    ask.yesNo = {true};
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Fel vid utläsning av egna kamerapositioner")));
    EXPECT_EQ(FirstDifference(newDatabase.Image(Behind({}, Reserve)), DeviceFlash()), -1);
    EXPECT_EQ(DeviceEeprom().PersonalCamPos, 0);
}

TEST_F(UpdateFixture, ThePositionsCanBeSavedToAFile)
{
    ask.personal.exportTo = PersonalCamsExport::SaveToFile;
    ask.saveFile = home.filePath(QStringLiteral("mina.Vigilnav"));
    // Clears the active bit of the first position, so only two of the three are saved.
    ask.edit = [](TVigilPelkor& device) { device.PersonalCamList[0].Flags &= ~0x01; };
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(ask.asked.contains(QStringLiteral("spara fil: *.Vigilnav")));
    // The dialog suggests a name the owner can tell apart later, and the log says where it went.
    EXPECT_TRUE(ask.suggestedFile.startsWith(QStringLiteral("egna-positioner-0012345678ABCDEF-")));
    // The suggested name ends in the same extension that the save dialog filters on.
    EXPECT_TRUE(ask.suggestedFile.endsWith(QStringLiteral(".Vigilnav")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Egna positioner sparade i: ") + ask.saveFile));
    const QByteArray saved = ReadAll(ask.saveFile);
    // Two active positions at 330 bytes each; the bytes must equal the records built from the
    // device's list with true.
    ASSERT_EQ(saved.size(), 2 * 330) << "the active positions";
    EXPECT_EQ(saved, PersonalCamRecords(ab().PersonalCamList, true));
}

TEST_F(UpdateFixture, ThePositionsCanBeSentToTheVendor)
{
    ask.personal.exportTo = PersonalCamsExport::Upload;
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    const QStringList uploaded = QDir(vendor.Server().UploadFolder()).entryList(QDir::Files);
    ASSERT_EQ(uploaded.size(), 1);
    // The uploaded file's name starts with the device's 16-digit identifier and ends with the
    // program's name and extension.
    EXPECT_TRUE(uploaded[0].startsWith(QStringLiteral("0012345678ABCDEF "))) << qPrintable(uploaded[0]);
    EXPECT_TRUE(uploaded[0].endsWith(QStringLiteral(" PelkorLoader.Vigilnav")));
    EXPECT_EQ(ReadAll(vendor.Server().UploadFolder() + QLatin1Char('/') + uploaded[0]),
              PersonalCamRecords(ab().PersonalCamList, true));
    const qsizetype connecting = log.lines.indexOf(QStringLiteral("Ansluter till Solvarp AB..."));
    ASSERT_GE(connecting, 0);
    // Connecting, uploading and completion are logged on consecutive lines.
    EXPECT_EQ(log.lines[connecting + 1], QStringLiteral("Laddar upp: ") + uploaded[0]);
    EXPECT_EQ(log.lines[connecting + 2], QStringLiteral("Uppladdning slutförd."));
    // The FTP client is disconnected once the upload ends.
    EXPECT_FALSE(ftp.Connected());
}

TEST(UploadName, FollowsTheLocaleWithDashesAndBlanks)
{
    const QDateTime when(QDate(2026, 3, 5), QTime(8, 4, 9));
    // Identifier 0x12345678ABCDEF is padded to 16 uppercase hex digits; the Swedish date
    // 2026-03-05 keeps its dashes, and the time 08:04:09 becomes 08 04 09.
    EXPECT_EQ(DatabaseUpdateFlow::UploadName(0x12345678ABCDEFull, when, QLocale(QLocale::Swedish, QLocale::Sweden)),
              QStringLiteral("0012345678ABCDEF 2026-03-05 08 04 09 PelkorLoader.Vigilnav"));
    // 42 becomes 000000000000002A; the German date 05.03.26 becomes 05-03-26.
    EXPECT_EQ(DatabaseUpdateFlow::UploadName(42, when, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("000000000000002A 05-03-26 08 04 09 PelkorLoader.Vigilnav"));
    const QString us = DatabaseUpdateFlow::UploadName(42, when, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(us.contains(QLatin1Char('/')));
    EXPECT_FALSE(us.contains(QLatin1Char(':')));
    // The US short date 3/5/26 becomes 3-5-26, and no slash or colon is left for the file name.
    EXPECT_TRUE(us.contains(QStringLiteral("3-5-26"))) << qPrintable(us);
}
