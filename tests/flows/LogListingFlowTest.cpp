#include "ScriptedInteraction.h"

#include "CliRun.h"
#include "DataHome.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "VendorFixture.h"

#include "DriveLogs.h"
#include "drivelog/LogJson.h"
#include "drivelog/LogTable.h"
#include "flows/LogListingFlow.h"
#include "flows/VendorClients.h"
#include "records/VigilnavRecords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>

using devicesim::DriveLogKind;

namespace {

const QString RestRoot = QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/");
// Put into every profile's softwareConfig by Device().
constexpr uint8_t PelkorCamAndLogger = 0x06;
// Default configLo; OlderRecordsAndVigilnavTripsAreListedToo passes 0x00 instead and then gets
// records without a driver column.
constexpr uint8_t Pelkor128Mbit = 0x02;

// An emulated device holding a generated logbook, the vendor's stand-in naming its places, and
// the listing and deletion flows between them with a scripted user.
class DriveLogFlow : public ::testing::Test {
public:
    // Can be called several times in one test to switch devices; kind, options, configLo and pin
    // go straight into the profile, and a nullopt pin leaves the log unprotected.
    void Device(std::optional<DriveLogKind> kind, devicesim::EmulatorOptions options = {}, uint8_t configLo = Pelkor128Mbit,
                std::optional<uint16_t> pin = std::nullopt)
    {
        // The previous emulated device is destroyed before the next is constructed, so at most one
        // exists at a time.
        dev.reset();
        dev.emplace(options, vendor.Installation());
        devicesim::DeviceProfile profile;
        profile.configLo = configLo;
        profile.softwareConfig = PelkorCamAndLogger;
        profile.hardware |= 0x40;
        // A nullopt kind installs no logbook; the listing then reports the log memory as empty
        // unless the whole profile is replaced, as the "no drive log" case does.
        profile.driveLog = kind;
        profile.logPin = pin;
        devicesim::ApplyProfile(dev->emulator, profile);
        GiveVendorClients(*dev->device);
        ab().WebServer = vendor.Server().WebServer();
        // The device reports into the same sink the flows are given, so its lines and progress
        // bars are checked together with theirs.
        ab().SetReporting(&log);
    }

    // Dereferences dev, so Device() must have been called first.
    TVigilPelkor& ab() { return *dev->device; }

    // Builds a fresh flow for every call; ListingsMergeIntoTheArchive keeps one flow across runs
    // instead.
    bool List() { return LogListingFlow(ab(), log, ask).Run(); }

    EEPROM_data Eeprom() { return EepromAs<EEPROM_data>(dev->emulator); }
    void EditEeprom(const std::function<void(EEPROM_data&)>& change) { EditPelkorEeprom(dev->emulator, change); }
    // A finished or failed flow is expected to leave the emulator out of command mode; most tests
    // assert this returns false.
    bool Attached()
    {
        return dev->emulator.WithState([](devicesim::DeviceState& s) { return s.commandMode; });
    }
    bool LineStartingWith(const QString& start) const
    {
        return std::any_of(log.lines.begin(), log.lines.end(), [&](const QString& l) { return l.startsWith(start); });
    }
    // Dereferences ask.shownLog, so it is only valid after a listing was actually shown.
    QStringList PlaceNames() const
    {
        QStringList names;
        for (const PlaceList& p : ask.shownLog->PlaceListArray)
            names << p.Name;
        return names;
    }

    // Each test keeps its own drive-log archive.
    QTemporaryDir dataFolder;
    // Declared after dataFolder, so the temporary folder exists before its path is taken here.
    DataHome dataHome{dataFolder.path().toLocal8Bit()};
    VendorFixture vendor;
    std::optional<EmulatedDevice> dev;
    RecordingSink log;
    ScriptedInteraction ask;
};

TEST_F(DriveLogFlow, ListsTheTripsWithPlaceNames)
{
    Device(DriveLogKind::Trips);
    ASSERT_TRUE(List()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(log.lines.first(), QStringLiteral("Söker efter enhet..."));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Antal loggade resor: 21")));
    EXPECT_TRUE(LineStartingWith(QStringLiteral("Dubbellagrad passagepunkt på post ")));
    EXPECT_TRUE(LineStartingWith(QStringLiteral("Backup-slutpunkt, kontrollera körjournal på post ")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Väntar på att servern skall namnge koordinaterna...")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Operation slutförd"));
    EXPECT_EQ(ask.asked, QStringList{QStringLiteral("körjournal: 21 resor")});
    EXPECT_FALSE(Attached());

    const LogListing& shown = *ask.shownLog;
    EXPECT_TRUE(log.lines.contains(QStringLiteral("%1 unika platser funna").arg(shown.NumPlaces())));
    EXPECT_TRUE(PlaceNames().contains(QStringLiteral("Vasagatan 12, Göteborg")));
    EXPECT_TRUE(PlaceNames().contains(QStringLiteral("Västra Storgatan 5, Jönköping")));
    // The listing holds one record more than the EEPROM's LoggerCount.
    EXPECT_EQ(shown.Records.size(), size_t(Eeprom().LoggerCount) + 1);
    // The last progress step of place naming is (places − 1, places); with 30 places that is (29,
    // 30).
    EXPECT_EQ(log.bars.back(), std::make_pair(qint64(shown.NumPlaces() - 1), qint64(shown.NumPlaces())));
    const LogTable trips = TripTable(shown);
    EXPECT_TRUE(trips.Shown[TripColumn::TravelType]);
    EXPECT_TRUE(trips.Shown[TripColumn::Driver]);
    EXPECT_EQ(trips.Rows.back()[TripColumn::EndPlace], QStringLiteral("Vasagatan 12, Göteborg")); // where the car is now
    EXPECT_TRUE(std::any_of(trips.Rows.begin(), trips.Rows.end(),
                            [](const QStringList& row) { return row[TripColumn::EndPlace] == QStringLiteral("Betalstation"); }));
}

TEST_F(DriveLogFlow, OlderRecordsAndVigilnavTripsAreListedToo)
{
    // configLo 0x00 gives the older record format.
    Device(DriveLogKind::Trips, {}, 0x00);
    ASSERT_TRUE(List());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Antal loggade resor: 21")));
    EXPECT_FALSE(TripTable(*ask.shownLog).Shown[TripColumn::Driver]); // the older records keep no driver

    Device(DriveLogKind::Trips, {.family = devicesim::Family::Vigilnav});
    // Cleared so that the assertions below read the Vigilnav listing and not the one left from the
    // first device.
    ask.shownLog.reset();
    ASSERT_TRUE(List()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Antal loggade resor: 17")));
    EXPECT_FALSE(ask.shownLog->IsPelkor);
    EXPECT_TRUE(PlaceNames().contains(QStringLiteral("Gruvgatan 6, Mölndal")));
}

TEST_F(DriveLogFlow, PinProtectedLog)
{
    // The log is protected with 4711; the scripted user first gives 1234, so the flow must refuse
    // and show nothing.
    Device(DriveLogKind::Trips, {}, Pelkor128Mbit, 4711);
    ask.pins = {QStringLiteral("1234")};
    EXPECT_FALSE(List());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Korrekt pinkod är ej angiven"));
    EXPECT_FALSE(ask.shownLog);
    EXPECT_FALSE(Attached());

    ask.pins = {QStringLiteral("4711")};
    EXPECT_TRUE(List());
    EXPECT_TRUE(ask.shownLog);
}

TEST_F(DriveLogFlow, EndingsOfAListingThatShowsNothing)
{
    struct Ending {
        const char* what;
        std::optional<DriveLogKind> kind;
        std::function<void(DriveLogFlow&)> change;
        QString line;
    };
    // Each ending is a setup that makes the listing fail, paired with the last line it must
    // report; the numeric codes are compared as they come.
    const Ending endings[] = {
        {"no drive log", std::nullopt,
         [](DriveLogFlow& f) { devicesim::ApplyProfile(f.dev->emulator, devicesim::DeviceProfile{}); },
         QStringLiteral("Din enhet saknar körjournal, kontakta Solvarp AB om du vill uppgradera din Pelkor till körjournal")},
        {"empty log", std::nullopt, {}, QStringLiteral("Körjournalminnet är tomt")},
        {"count beyond the log area", DriveLogKind::Trips,
         [](DriveLogFlow& f) { f.EditEeprom([](EEPROM_data& ee) { ee.LoggerCount = 60000; }); },
         QStringLiteral("Fel vid läsning av körjournal, kod: -4")},
        {"March 2061", DriveLogKind::DateFault, {}, QStringLiteral("Fel vid läsning av körjournal, kod: -100")},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        // Rebuilding the device per case keeps one case's EEPROM edits and profile out of the
        // next.
        Device(e.kind);
        // The empty-log case needs no change beyond a device without a logbook.
        if (e.change)
            e.change(*this);
        EXPECT_FALSE(List());
        EXPECT_EQ(log.lines.last(), e.line);
        EXPECT_FALSE(ask.shownLog);
        EXPECT_FALSE(Attached());
    }
}

TEST_F(DriveLogFlow, ImplausibleRecordsAndRollOverDates)
{
    // The Faults logbook contains one record for each plausibility warning below; the listing
    // still succeeds.
    Device(DriveLogKind::Faults);
    ASSERT_TRUE(List());
    for (const char* line : {"Förväntad startpunkt på post 0 ej funnen.", "Ogiltiga startkoordinater på post ",
                             "NAN (Not a number) upptäckt på trippmätaren på post ", "Ogiltig tidsstämpel upptäckt på post ",
                             "körsträckan är kortare än fågelvägen mellan start poch slutpunkt på post ",
                             "Oväntad ytterligare slutpunkt efter tidigare slutpunkt på post ",
                             "Föregående post har senare tidsstämpel än post "})
        EXPECT_TRUE(LineStartingWith(QString::fromUtf8(line))) << line;

    // RollOver stores dates that have to be mapped into the recent past; every listed trip must
    // then start later than fifteen days before now.
    Device(DriveLogKind::RollOver);
    ask.shownLog.reset();
    ASSERT_TRUE(List());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Antal loggade resor: 21")));
    const QDateTime twoWeeksAgo = QDateTime::currentDateTime().addDays(-15);
    for (const LoggerDataStruct& trip : ask.shownLog->Trips)
        EXPECT_GT(trip.StartTid, twoWeeksAgo);
}

TEST_F(DriveLogFlow, ServerTroubleLeavesThePlacesUnnamed)
{
    Device(DriveLogKind::Trips);
    // The first place asked for is the first trip's start.
    const devicesim::Logbook book = devicesim::GenerateLogbook(DriveLogKind::Trips, QDateTime::currentDateTimeUtc());
    // The test regenerates a Trips logbook to learn the first trip's start, expecting it to match
    // the one Device() installed.
    const PlaceList place{book.Records[0].Pos.lat, book.Records[0].Pos.lon, {}};
    const QString firstCall = RestRoot + QStringLiteral("ReverseGeo/") + PlaceQuery(place);

    // Three broken answers to that first call: HTTP 500, a result that is not a name, and a body
    // that is not JSON at all.
    for (const vendorsim::Fault& fault : {vendorsim::Fault{vendorsim::Fault::Status, 500, {}},
                                          vendorsim::Fault{vendorsim::Fault::Body, 200, "{\"result\":[42]}"},
                                          vendorsim::Fault{vendorsim::Fault::Body, 200, "<html>"}}) {
        vendor.Server().SetFault(firstCall, fault);
        // Reset per round so that each round's ASSERT_TRUE(ask.shownLog) proves this run showed a
        // listing.
        ask.shownLog.reset();
        ASSERT_TRUE(List());
        EXPECT_TRUE(LineStartingWith(QStringLiteral("Servern kunde inte namnge platserna: ")));
        ASSERT_TRUE(ask.shownLog);
        // Joining all names gives an empty string, so a failure on the first call leaves every
        // place unnamed, not only the first.
        EXPECT_EQ(PlaceNames().join(QString()), QString());
    }
    // An answer without the name field names nothing, and is no error.
    vendor.Server().SetFault(firstCall, vendorsim::Fault{vendorsim::Fault::Body, 200, "{\"result\":[\"skräp\"]}"});
    ASSERT_TRUE(List());
    EXPECT_FALSE(LineStartingWith(QStringLiteral("Servern kunde inte")));
    EXPECT_EQ(PlaceNames().first(), QString());
    EXPECT_TRUE(PlaceNames().contains(QStringLiteral("Gruvgatan 6, Mölndal")));
}

// Closing the window (or an interrupt) while the places are named: naming stops, no log window
// opens, and the run fails without its success line.
TEST_F(DriveLogFlow, CancelledWhileNaming)
{
    // Sink that raises the device's Cancelled flag once a progress bar of more than three steps
    // reaches step 1; a bar of three steps or fewer never cancels.
    class CancellingSink : public RecordingSink {
    public:
        std::atomic<bool>* cancel = nullptr;
        void SetBar(qint64 value, qint64 max) override
        {
            RecordingSink::SetBar(value, max);
            if (value == 1 && max > 3)
                *cancel = true;
        }
    } sink;
    Device(DriveLogKind::Trips);
    // Points at the device's own Cancelled flag, so the flow sees the cancellation as if the user
    // had asked for it.
    sink.cancel = &ab().Cancelled;
    // Device reports now go to this sink, or the SetBar override would never run.
    ab().SetReporting(&sink);
    EXPECT_FALSE(LogListingFlow(ab(), sink, ask).Run());
    EXPECT_EQ(sink.lines.last(), QStringLiteral("Operationen avbruten av användaren"));
    EXPECT_FALSE(sink.lines.contains(QStringLiteral("Operation slutförd")));
    EXPECT_FALSE(ask.shownLog);
    const QList<vendorsim::RecordedCall> calls = vendor.Server().Calls();
    const auto named = std::count_if(calls.begin(), calls.end(),
                                     [](const vendorsim::RecordedCall& c) { return c.Path.contains(QStringLiteral("ReverseGeo")); });
    // Steps 0 and 1 were named before the flag took effect, so exactly two ReverseGeo calls
    // reached the server.
    EXPECT_EQ(named, 2);
}

// On the device's own traffic: the archive keeps what the device has written over, and names the
// device it came from.
TEST_F(DriveLogFlow, ListingsMergeIntoTheArchive)
{
    Device(DriveLogKind::Trips);
    const devicesim::Logbook first = devicesim::GenerateLogbook(DriveLogKind::Trips, QDateTime::currentDateTimeUtc());
    // A logbook stamped now replaces the one Device() installed, so the later DriveOn and
    // KeepNewest work from a known start.
    dev->emulator.WithState([&](devicesim::DeviceState& s) { devicesim::InstallDriveLog(s, first); });
    // One flow object across all three runs; its Listing() returns the archive merged with what
    // the device holds.
    LogListingFlow flow(ab(), log, ask);
    ASSERT_TRUE(flow.Run());
    const size_t before = flow.Listing().Trips.size();
    ASSERT_GT(before, 2u);
    const QJsonObject json = TripsJson(flow.Listing());
    // The archived listing carries the device's serial as sixteen uppercase hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(json.value(QStringLiteral("serial")).toString()).hasMatch())
        << qPrintable(QJsonDocument(json).toJson());

    // Two more trips, and the log area written over: only what was written since is left.
    const devicesim::Logbook drivenOn = devicesim::DriveOn(first, 2);
    // added counts only the records the two new trips wrote.
    const size_t added = drivenOn.Records.size() - first.Records.size();
    // KeepNewest leaves the device with just those new records, as if the older ones had been
    // written over.
    const devicesim::Logbook wrapped = devicesim::KeepNewest(drivenOn, added);
    dev->emulator.WithState([&](devicesim::DeviceState& s) { devicesim::InstallDriveLog(s, wrapped); });
    ASSERT_TRUE(flow.Run());
    // The archive still holds the older trips, so the listing grows by exactly the two new trips.
    EXPECT_EQ(flow.Listing().Trips.size(), before + 2);
    EXPECT_TRUE(LineStartingWith(QStringLiteral("Arkivet: %1 nya poster").arg(added)));
    // The same listing again adds nothing.
    ASSERT_TRUE(flow.Run());
    EXPECT_EQ(flow.Listing().Trips.size(), before + 2);
    // Records already archived are recognised, so a repeat listing reports zero new ones.
    EXPECT_TRUE(LineStartingWith(QStringLiteral("Arkivet: 0 nya poster")));
}

TEST_F(DriveLogFlow, DeletionResetsTheCountersAfterYes)
{
    Device(DriveLogKind::Trips);
    // The scripted user declines, so the device must keep its log.
    ask.yesNo = {false};
    EXPECT_FALSE(DeleteDriveLog(ab(), log, ask));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Operationen avbruten"));
    // The specified question first, then what happens to the trips kept on this computer.
    EXPECT_EQ(ask.asked.last(), QStringLiteral("fråga: Körjournalen i enheten kommer att raderas, forsätt?\n\n"
                                               "Resorna som sparats i arkivet på den här datorn raderas inte."));
    EXPECT_NE(Eeprom().LoggerCount, 0);

    // A non-zero UploadedLogs shows that deletion resets this counter along with LoggerCount.
    EditEeprom([](EEPROM_data& ee) { ee.UploadedLogs = 5; });
    ask.yesNo = {true};
    EXPECT_TRUE(DeleteDriveLog(ab(), log, ask));
    // After the yes, only the search line and the success line are reported.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Söker efter enhet..."), QStringLiteral("Operationen slutförd utan fel")}));
    EXPECT_EQ(Eeprom().LoggerCount, 0);
    EXPECT_EQ(Eeprom().UploadedLogs, 0);
    EXPECT_FALSE(Attached());
    // A listing after deletion ends on the empty-memory line.
    EXPECT_FALSE(List());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Körjournalminnet är tomt"));
}

TEST_F(DriveLogFlow, DeletionOnAVigilnavAndWithoutALog)
{
    Device(DriveLogKind::Trips, {.family = devicesim::Family::Vigilnav});
    ask.yesNo = {true};
    EXPECT_TRUE(DeleteDriveLog(ab(), log, ask));
    // On a Vigilnav the log count lives in NumLog of its own EEPROM structure.
    EXPECT_EQ(EepromAs<VIGILNAVEE_STRUCT>(dev->emulator).NumLog, 0);

    Device(std::nullopt);
    // A default profile gives a device with no drive log at all, which deletion refuses.
    devicesim::ApplyProfile(dev->emulator, devicesim::DeviceProfile{});
    EXPECT_FALSE(DeleteDriveLog(ab(), log, ask));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Enhet utan körjournal"));
}

// pelkorloader-cli list-log and delete-log on the same device and stand-in.
class DriveLogCli : public DriveLogFlow {
public:
    CliRun Cli(const QStringList& arguments, const QByteArray& stdinText = {})
    {
        const QString installation = home.filePath(QStringLiteral("installation.ini"));
        WriteInstallationFile(installation, vendor.Server().InstallationIni(), dev->emulator);
        return RunCli(QStringLiteral(PELKORLOADER_CLI_PATH),
                      QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                                  home.filePath(QStringLiteral("PelkorLoader.ini"))} + arguments,
                      stdinText);
    }
    // Holds the CLI's installation and settings files and any CSV written by a test.
    QTemporaryDir home;
};

TEST_F(DriveLogCli, ListLogPrintsTheLogThenTheTripsAndWritesCsv)
{
    Device(DriveLogKind::Trips, {}, Pelkor128Mbit, 4711);
    const QString csv = home.filePath(QStringLiteral("resor.csv"));
    // "4711\n" on standard input answers the PIN question.
    const CliRun run = Cli({QStringLiteral("list-log"), QStringLiteral("--csv"), csv}, "4711\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out.join(QLatin1Char('\n')) + run.err);
    EXPECT_EQ(run.out.first(), QStringLiteral("Söker efter enhet..."));
    EXPECT_EQ(run.out.last(), QStringLiteral("Operation slutförd"));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Antal loggade resor: 21")));
    const qsizetype header = run.out.indexOf(QRegularExpression(QStringLiteral("Restyp +Sträcka \\(km\\) +Startpunkt +Starttid .*")));
    ASSERT_GE(header, 0) << qPrintable(run.out.join(QLatin1Char('\n')));
    // From the header to the end: header, rule, 21 trip rows and the final line, 24 lines in all.
    EXPECT_EQ(run.out.size() - header, 2 + 21 + 1); // header, rule, trips, the final line
    EXPECT_TRUE(run.out[header + 2].contains(QStringLiteral("Vasagatan 12, Göteborg")));

    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The CSV starts with the UTF-8 byte-order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // 22 CRLF endings: one header line plus 21 trips.
    EXPECT_EQ(bytes.count("\r\n"), 22);
}

// list-log --json: the trips the flow lists, as data; and a place name from the server with a tab,
// a line break and an escape sequence in it neither splits a row nor reaches the terminal.
TEST_F(DriveLogCli, ListLogAsJsonWithPlaceNamesMadePlain)
{
    Device(DriveLogKind::Trips);
    vendorsim::RestData rest;
    for (vendorsim::NamedPlace& place : rest.NearbyPlaces) {
        QStringList fields = place.Answer.split(QLatin1Char(';'));
        if (fields.value(2) == QStringLiteral("Vasagatan 12, Göteborg")) {
            fields[2] = QStringLiteral("Vasagatan\t12,\nGöteborg\x1b[31m");
            place.Answer = fields.join(QLatin1Char(';'));
        }
    }
    vendor.Server().SetRestData(rest);
    ASSERT_TRUE(List()) << qPrintable(log.lines.join(QLatin1Char('\n')));
    const LogListing expected = *ask.shownLog;
    // The tab and the line break become spaces and the escape byte is dropped, leaving "[31m" as
    // plain text.
    const QString plainName = QStringLiteral("Vasagatan 12, Göteborg [31m");
    EXPECT_TRUE(PlaceNames().contains(plainName)) << qPrintable(PlaceNames().join(u'|'));

    CliRun run = Cli({QStringLiteral("list-log"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // Progress lines go to standard error, so standard output holds only the JSON.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Operation slutförd")));
    QJsonParseError error{};
    const QJsonArray trips =
        QJsonDocument::fromJson(run.out.join(QLatin1Char('\n')).toUtf8(), &error).object()[u"trips"].toArray();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(run.out.join(QLatin1Char('\n')));
    ASSERT_EQ(size_t(trips.size()), expected.Trips.size());
    for (qsizetype i = 0; i < trips.size(); ++i) {
        const LoggerDataStruct& trip = expected.Trips[size_t(i)];
        const QJsonObject json = trips[i].toObject();
        // Distances must agree to within 0.05 metres.
        EXPECT_NEAR(json[u"distanceMetres"].toDouble(), trip.Distance, 0.05) << i;
        EXPECT_EQ(QDateTime::fromString(json[u"start"][u"time"].toString(), Qt::ISODate), trip.StartTid) << i;
        EXPECT_EQ(QDateTime::fromString(json[u"end"][u"time"].toString(), Qt::ISODate), trip.SlutTid) << i;
        EXPECT_NEAR(json[u"end"][u"lat"].toDouble(), trip.SlutLat, 1e-5) << i;
        // tollStation follows the listing's own EndsAtPassage for the same trip.
        EXPECT_EQ(json[u"end"][u"tollStation"].toBool(), expected.EndsAtPassage(size_t(i))) << i;
        EXPECT_EQ(json[u"driver"].toInteger(0), qint64(trip.UserID)) << i;
    }
    EXPECT_EQ(trips.last()[u"end"][u"place"].toString(), plainName); // where the car is now

    run = Cli({QStringLiteral("list-log")});
    ASSERT_EQ(run.exitCode, 0);
    const qsizetype header = run.out.indexOf(QRegularExpression(QStringLiteral("Restyp +Sträcka \\(km\\) .*")));
    ASSERT_GE(header, 0);
    // The plain-text table still has 24 lines, so the renamed place did not split a row.
    EXPECT_EQ(run.out.size() - header, 2 + 21 + 1); // no row split
    EXPECT_TRUE(run.out[header + 2].contains(plainName));
    // No escape byte reaches any line of output.
    EXPECT_FALSE(run.out.join(QLatin1Char('\n')).contains(QChar(0x1b)));
}

TEST_F(DriveLogCli, WrongPinOrUnwritableCsvFail)
{
    Device(DriveLogKind::Trips, {}, Pelkor128Mbit, 4711);
    // A wrong PIN on standard input gives exit code 1.
    CliRun run = Cli({QStringLiteral("list-log")}, "1111\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.last(), QStringLiteral("Korrekt pinkod är ej angiven"));
    // The CSV path's folder does not exist, so saving fails after a correct PIN, again with exit
    // code 1.
    run = Cli({QStringLiteral("list-log"), QStringLiteral("--csv"), home.filePath(QStringLiteral("saknas/resor.csv"))}, "4711\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Kunde inte spara resorna i")));
    // An unknown option gives exit code 2, set apart from a failed operation.
    EXPECT_EQ(Cli({QStringLiteral("list-log"), QStringLiteral("--xml")}).exitCode, 2);
}

TEST_F(DriveLogCli, DeleteLogAsksAndDefaultsToNo)
{
    Device(DriveLogKind::Trips);
    // Without a terminal the confirmation takes its default No, so nothing is deleted and the exit
    // code is 1.
    CliRun run = Cli({QStringLiteral("delete-log")});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_GE(run.out.size(), 2);
    EXPECT_EQ(run.out.at(run.out.size() - 2), QStringLiteral("Ingen kunde tillfrågas (ingen terminal): frågan fick sitt "
                                                             "förvalda svar Nej och ingenting gjordes (--yes svarar Ja)"));
    EXPECT_EQ(run.out.last(), QStringLiteral("Operationen avbruten"));
    EXPECT_NE(Eeprom().LoggerCount, 0);
    // --yes before the subcommand answers the question, and the log is deleted.
    run = Cli({QStringLiteral("--yes"), QStringLiteral("delete-log")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.last(), QStringLiteral("Operationen slutförd utan fel"));
    EXPECT_EQ(Eeprom().LoggerCount, 0);
}

} // namespace
