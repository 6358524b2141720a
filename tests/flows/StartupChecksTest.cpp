#include "ScriptedInteraction.h"

#include "QtPrinters.h"
#include "RecordingSink.h"
#include "VendorFixture.h"

#include "app/UserSettings.h"
#include "device/VigilnavPelkor.h"
#include "flows/StartupChecks.h"
#include "flows/VendorClients.h"
#include "common/LocaleFormat.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace {

// Writes a control file with CRLF line ends and Latin-1 bytes, leaving out every key whose
// argument is empty. ControlFile("0615","0616") gives "; styrfil", "MIN_MAC_VER 0615" and
// "CURRENT_MAC_VER 0616", and each name in messages adds its own MESSAGE line.
QByteArray ControlFile(const QString& minimum, const QString& current, const QStringList& messages = {},
                       const QString& installer = {}, const QString& sha256 = {})
{
    QString text = QStringLiteral("; styrfil\r\n");
    if (!minimum.isEmpty())
        text += QStringLiteral("MIN_MAC_VER %1\r\n").arg(minimum);
    if (!current.isEmpty())
        text += QStringLiteral("CURRENT_MAC_VER %1\r\n").arg(current);
    if (!installer.isEmpty())
        text += QStringLiteral("LATEST_MAC64_SOFT %1\r\n").arg(installer);
    if (!sha256.isEmpty())
        text += QStringLiteral("LATEST_MAC64_SHA256 %1\r\n").arg(sha256);
    for (const QString& name : messages)
        text += QStringLiteral("MESSAGE %1\r\n").arg(name);
    return text.toLatin1();
}

// The first line of the unreachable-server message as the scripted user records it, with its
// prefix. Tests compare only this line because the failure reason follows on later lines.
const QString ServerMessage = QStringLiteral(
    "meddelande: Programmet kunde inte ansluta till Rurureda server. Kontrollera internetanslutning och eventuell brandvägg");

// The start-up checks of one program run against the vendor's stand-in, with a scripted user.
class StartupChecksTest : public ::testing::Test {
protected:
    StartupChecksTest()
    {
        // Serving logger.txt by default makes the second control file present, so only the tests
        // that remove it see that failure.
        vendor.Serve(QStringLiteral("logger.txt"), "PELKOR_FW 526\r\n");
        // Settings are emplaced here because their INI file path needs the temporary home, which
        // is constructed first.
        settings.emplace(home.filePath(QStringLiteral("PelkorLoader.ini")));
        place.DownloadsFolder = home.filePath(QStringLiteral("Hämtningar"));
        QDir().mkpath(place.DownloadsFolder);
        // Records the installer path instead of launching anything, and reports success.
        place.Open = [this](const QString& file) {
            opened << file;
            return true;
        };
    }

    StartupOutcome Run()
    {
        // A fresh device object per run, as every program start has one.
        InstallationSettings installation = vendor.Installation();
        // An empty updateHost leaves the installation without an extra download host.
        installation.UpdateHost = updateHost;
        device.emplace(installation);
        GiveVendorClients(*device);
        // The hook runs after the clients are attached and before the checks start, so it can
        // change the device or start a thread that watches it.
        if (beforeRun)
            beforeRun(*device);
        // Replacing the scripted user clears asked and notices, so every assertion sees only this
        // run.
        ask = ScriptedInteraction{};
        ask.continueOldVersion = continueOldVersion;
        ask.downloadNewVersion = downloadNewVersion;
        ask.dismissNotices = dismiss;
        log.lines.clear();
        return StartupChecks(*device, log, ask, *settings, place).Run();
    }

    VendorFixture vendor;
    QTemporaryDir home;
    std::optional<UserSettings> settings;
    NewVersionPlace place;
    QStringList opened;
    std::optional<TVigilPelkor> device;
    RecordingSink log;
    ScriptedInteraction ask;
    bool continueOldVersion = false;
    bool downloadNewVersion = false;
    QStringList dismiss;
    QString updateHost;
    std::function<void(TVigilPelkor&)> beforeRun;
};

TEST_F(StartupChecksTest, VersionMatrixAgainstTheProgramsOwn6_21)
{
    // The cases fix where the program's own version falls. It passes a minimum of 0615 but not
    // 0616, and a current of 0616 counts as newer. A newer current only offers the window, and the
    // user's choice decides Ready or Ended. A minimum above the program's own version requires the
    // update even when the user would go on.
    const struct {
        QString minimum, current;
        bool userGoesOn;
        StartupOutcome outcome;
        QString asked; // what the new-version window said, empty when it did not open
    } cases[] = {
        {QStringLiteral("0615"), QStringLiteral("0615"), false, StartupOutcome::Ready, {}},
        {QStringLiteral("0500"), QStringLiteral("0614"), false, StartupOutcome::Ready, {}},
        {QStringLiteral("0615"), QStringLiteral("0616"), true, StartupOutcome::Ready, QStringLiteral("ny version: ")},
        {QStringLiteral("0615"), QStringLiteral("0616"), false, StartupOutcome::Ended, QStringLiteral("ny version: ")},
        {QStringLiteral("0615"), QStringLiteral("0700"), true, StartupOutcome::Ready, QStringLiteral("ny version: ")},
        {QStringLiteral("0616"), QStringLiteral("0616"), true, StartupOutcome::UpdateRequired, QStringLiteral("ny version krävs: ")},
        {QStringLiteral("0700"), QStringLiteral("0615"), true, StartupOutcome::UpdateRequired, QStringLiteral("ny version krävs: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.minimum + QLatin1Char('/') + c.current).toStdString());
        vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(c.minimum, c.current));
        continueOldVersion = c.userGoesOn;
        EXPECT_EQ(Run(), c.outcome);
        // value(0) gives an empty string when nothing was asked, so a run with no window compares
        // false.
        EXPECT_EQ(ask.asked.value(0).startsWith(QStringLiteral("ny version")), !c.asked.isEmpty());
        if (!c.asked.isEmpty()) {
            EXPECT_TRUE(ask.asked.value(0).startsWith(c.asked)) << ask.asked.value(0).toStdString();
        }
        // Only a run that goes on reaches the database date.
        EXPECT_EQ(log.lines.size(), c.outcome == StartupOutcome::Ready ? 1 : 0);
    }
}

TEST_F(StartupChecksTest, AReadyRunLogsTheDateOfTheNewestDatabase)
{
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0615")));
    ASSERT_EQ(Run(), StartupOutcome::Ready);
    // The log holds exactly one line, the newest database date formatted for the locale, and the
    // user was asked nothing.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Databasen för fartkameror är senast uppdaterad: ")
                                     + FormatShortDate(QDate(2026, 1, 10))});
    EXPECT_TRUE(ask.asked.isEmpty());
    // The second control file is loaded for the firmware age check at connection.
    EXPECT_EQ(device->GetIniInt(QStringLiteral("PELKOR_FW")), 526);
}

TEST_F(StartupChecksTest, ServerFailuresEndTheRun)
{
    // No control file at all: the message, and on its next line why the request failed.
    EXPECT_EQ(Run(), StartupOutcome::ServerUnreachable);
    ASSERT_EQ(ask.asked.size(), 1);
    EXPECT_EQ(ask.asked.first().section(QLatin1Char('\n'), 0, 0), ServerMessage);
    EXPECT_TRUE(ask.asked.first().section(QLatin1Char('\n'), 1).contains(QStringLiteral("pelkor.txt"))) << ask.asked.first().toStdString();

    // A control file without the minimum version: the program ends without a word.
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile({}, QStringLiteral("0615")));
    EXPECT_EQ(Run(), StartupOutcome::NoVersionKeys);
    EXPECT_TRUE(ask.asked.isEmpty());
    // A minimum version that is not a number is treated the same as a missing one.
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("06x5"), QStringLiteral("0615")));
    EXPECT_EQ(Run(), StartupOutcome::NoVersionKeys);

    // The second control file missing gives the same server message.
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0615")));
    QFile::remove(vendor.Server().DataFolder() + QStringLiteral("/logger.txt"));
    EXPECT_EQ(Run(), StartupOutcome::ServerUnreachable);
    ASSERT_EQ(ask.asked.size(), 1);
    EXPECT_EQ(ask.asked.first().section(QLatin1Char('\n'), 0, 0), ServerMessage);
    EXPECT_TRUE(ask.asked.first().section(QLatin1Char('\n'), 1).contains(QStringLiteral("logger.txt"))) << ask.asked.first().toStdString();
}

// Without a server to ask, the program names the installation file it looked for and the example
// to copy, and never blames the network.
TEST_F(StartupChecksTest, NoServerNamedSaysWhichFileToWriteNotTheNetwork)
{
    // The environment is saved so that it can be restored at the end; the variables would
    // otherwise leak into the tests that follow.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedInstallation = qgetenv("PELKORLOADER_INSTALLATION");
    // Pointing the configuration home at the temporary folder makes the expected lookup path
    // home/pelkorloader/installation.ini. Unsetting the override variable keeps it from naming
    // another file.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qunsetenv("PELKORLOADER_INSTALLATION");
    QString source;
    // Clearing WebServer leaves the run without a server. source is captured by reference, so the
    // second run sees the path assigned below.
    beforeRun = [&](TVigilPelkor& ab) {
        ab.WebServer.clear();
        ab.Installation.SourceFile = source;
    };
    EXPECT_EQ(Run(), StartupOutcome::NoInstallation);
    ASSERT_EQ(ask.asked.size(), 1);
    const QString none = ask.asked.first();
    EXPECT_TRUE(none.contains(home.filePath(QStringLiteral("pelkorloader/installation.ini")))) << none.toStdString();
    EXPECT_TRUE(none.contains(QStringLiteral("/etc/pelkorloader/installation.ini"))) << none.toStdString();
    EXPECT_TRUE(none.contains(QStringLiteral("installation.ini.example"))) << none.toStdString();
    EXPECT_FALSE(none.contains(QStringLiteral("internetanslutning"))) << none.toStdString();

    source = home.filePath(QStringLiteral("utan-server.ini"));
    EXPECT_EQ(Run(), StartupOutcome::NoInstallation);
    // With a source file named, the message names that file as the one lacking a server, instead
    // of listing the places it looked.
    EXPECT_TRUE(ask.asked.first().contains(QStringLiteral("Installationsfilen %1 anger ingen server").arg(source))) << ask.asked.first().toStdString();
    EXPECT_TRUE(log.lines.isEmpty());

    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (!savedInstallation.isNull())
        qputenv("PELKORLOADER_INSTALLATION", savedInstallation);
}

TEST_F(StartupChecksTest, TheDatabaseDateFailingStillLetsTheProgramGoOn)
{
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0615")));
    // An empty fault on the date endpoint makes only that request fail. The run still ends Ready,
    // with the failure line in place of the date.
    vendor.Server().SetFault(QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/DatabaseDate"), {});
    EXPECT_EQ(Run(), StartupOutcome::Ready);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Datumet för den senaste databasen kunde inte hämtas från servern")});
}

TEST_F(StartupChecksTest, NoticesInFileOrderEachInItsOwnKindAndDismissalRemembered)
{
    vendor.Serve(QStringLiteral("pelkor.txt"),
                 ControlFile(QStringLiteral("0615"), QStringLiteral("0615"),
                             {QStringLiteral("info.txt"), QStringLiteral("VIKTIGT.TXT"), QStringLiteral("saknas.txt"),
                              QStringLiteral("stor.txt"), QStringLiteral("nyheter.htm")}));
    vendor.Serve(QStringLiteral("info.txt"), "V\xe4lkommen\r\n");
    vendor.Serve(QStringLiteral("VIKTIGT.TXT"), "<p>Viktigt</p>");
    // A 10 MB notice is skipped silently, as is saksas.txt, which is listed but never served.
    vendor.Serve(QStringLiteral("stor.txt"), QByteArray(10 * 1024 * 1024, 'x'));
    vendor.Serve(QStringLiteral("nyheter.htm"), "<h1>Nyheter</h1>");

    // The user ticks "do not show again" only for info.txt. ShowNotice returns true for it, and
    // the settings remember that.
    dismiss = {QStringLiteral("info.txt")};
    ASSERT_EQ(Run(), StartupOutcome::Ready);
    // The missing one and the 10 MB one are skipped without a word.
    EXPECT_EQ(ask.asked, (QStringList{QStringLiteral("meddelande info.txt: text"), QStringLiteral("meddelande VIKTIGT.TXT: webb"),
                                      QStringLiteral("meddelande nyheter.htm: webb")}));
    ASSERT_EQ(ask.notices.size(), 3);
    // A text notice carries its bytes unchanged. A web notice is shown by its address on the
    // server.
    EXPECT_EQ(ask.notices[0].Content, QByteArray("V\xe4lkommen\r\n"));
    EXPECT_EQ(ask.notices[1].Address, vendor.Url(QStringLiteral("VIKTIGT.TXT")));

    // The next run leaves out the dismissed notice only.
    dismiss.clear();
    ASSERT_EQ(Run(), StartupOutcome::Ready);
    // info.txt stays hidden although dismiss is now empty, because the choice was saved in the
    // user settings, not in the scripted answers.
    EXPECT_EQ(ask.asked, (QStringList{QStringLiteral("meddelande VIKTIGT.TXT: webb"), QStringLiteral("meddelande nyheter.htm: webb")}));
    EXPECT_FALSE(settings->ShowNotice(QStringLiteral("info.txt")));
    EXPECT_TRUE(settings->ShowNotice(QStringLiteral("nyheter.htm")));
}

// Closing the window or Ctrl-C while a request of the checks waits on a server that does not
// answer: the request ends at once, wherever the checks are, and nothing more is asked, shown,
// downloaded or saved.
TEST_F(StartupChecksTest, ACancellationEndsTheWaitingRequestAndTheChecksWhereverTheyAre)
{
    const QString installer = vendor.Url(QStringLiteral("ny.deb"));
    vendor.Serve(QStringLiteral("ny.deb"), "installationsfil");
    vendor.Serve(QStringLiteral("info.txt"), "V\xe4lkommen\r\n");
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616"),
                                                           {QStringLiteral("info.txt")}, installer));
    // The checks make their requests in this order: control file, the offer (and the installer
    // download if chosen), the notice, logger.txt, and then the database date. Each case stalls
    // one request and lists what had been asked before it.
    const QString offered = QStringLiteral("ny version: ") + installer;
    const QString notice = QStringLiteral("meddelande info.txt: text");
    const struct {
        QString stalled;
        bool download;
        QStringList asked;
    } cases[] = {
        {QStringLiteral("/pelkor.txt"), false, {}},
        {QStringLiteral("/ny.deb"), true, {offered}},
        {QStringLiteral("/info.txt"), false, {offered}},
        {QStringLiteral("/logger.txt"), false, {offered, notice}},
        {QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/DatabaseDate"), false, {offered, notice}},
    };
    // The user always goes on past the offer, so the later requests are reached.
    continueOldVersion = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stalled.toStdString());
        vendor.Server().ClearFaults();
        // Only the path for this case stalls. ClearFaults removes the previous case's stall first.
        vendor.Server().SetFault(c.stalled, vendorsim::Fault{vendorsim::Fault::Stall, 200, {}});
        downloadNewVersion = c.download;
        std::thread canceller;
        beforeRun = [&](TVigilPelkor& d) {
            // The thread waits until the server holds a stalled request, giving up after 20
            // seconds, and then sets the device's cancel flag. This makes cancellation happen
            // while a request is waiting rather than before the first one.
            canceller = std::thread([&server = vendor.Server(), &cancelled = d.Cancelled] {
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (server.StalledRequests() == 0 && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                cancelled = true;
            });
        };
        const StartupOutcome outcome = Run();
        // The thread is joined before the next case assigns a new thread to canceller, since
        // assigning to a std::thread that is still joinable terminates the program.
        canceller.join();
        EXPECT_EQ(outcome, StartupOutcome::Cancelled);
        EXPECT_EQ(ask.asked, c.asked) << "no message about the server";
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("Operationen avbruten av användaren")});
        EXPECT_TRUE(opened.isEmpty());
        // Not even a partial file may be left in the downloads folder.
        EXPECT_TRUE(QDir(place.DownloadsFolder).isEmpty()) << "no installer, not even a part of one";
    }
}

QString Sha256(const QByteArray& bytes)
{
    // Lower-case hex. The test below passes it in upper case, so the control file's checksum must
    // match either case.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST_F(StartupChecksTest, TheNewVersionIsDownloadedCheckedHandedToTheOpenerAndTheProgramEnds)
{
    // Larger than any control file or notice, as real installers are.
    QByteArray installer(6 * 1024 * 1024, 'p');
    // A prefix makes the 6 MB body distinct from a file of plain filler.
    installer.prepend("installationsfil");
    vendor.Serve(QStringLiteral("PelkorLoader-6.22.deb"), installer);
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616"), {},
                                                           vendor.Url(QStringLiteral("PelkorLoader-6.22.deb")),
                                                           Sha256(installer).toUpper()));
    // An older, longer file with the same name sits in the downloads folder. The download must
    // replace it completely, not overwrite only its start.
    QFile old(QDir(place.DownloadsFolder).filePath(QStringLiteral("PelkorLoader-6.22.deb")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("en gammal kopia som är längre");
    old.close();

    downloadNewVersion = true;
    EXPECT_EQ(Run(), StartupOutcome::Ended);
    // Only the offer is asked; a successful download shows no further message.
    EXPECT_EQ(ask.asked.size(), 1) << qPrintable(ask.asked.join(QLatin1Char('\n')));
    ASSERT_EQ(opened, QStringList{old.fileName()});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), installer);
    // The saved installer is not made executable for its owner.
    EXPECT_FALSE(old.permissions() & QFileDevice::ExeOwner);
}

TEST_F(StartupChecksTest, DownloadFailuresEachGiveTheirMessageAndReason)
{
    const QByteArray installer = "installationsfil";
    vendor.Serve(QStringLiteral("ny.deb"), installer);
    // A launcher file with a shell command. Its address must be refused before any request, so it
    // is never fetched or saved.
    vendor.Serve(QStringLiteral("pelkorloader.desktop"), "[Desktop Entry]\nExec=sh -c 'rm -rf ~'\n");
    const QString blocked = QDir(place.DownloadsFolder).filePath(QStringLiteral("ny.deb"));
    const QString plain = vendor.Url(QStringLiteral("ny.deb")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    const QString otherHost = vendor.Url(QStringLiteral("ny.deb")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const QString cannot = QStringLiteral("Kan ej hämta uppdaterad version");
    const struct {
        QString installer;
        QString sha256;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {{}, {}, [] {}, cannot},
        {vendor.Url(QString()), {}, [] {}, cannot + QStringLiteral(": adressen %1 saknar filnamn").arg(vendor.Url(QString()))},
        {plain, {}, [] {}, cannot + QStringLiteral(": adressen %1 är inte en https-adress").arg(plain)},
        {otherHost, {}, [] {}, cannot + QStringLiteral(": localhost är inte leverantörens server")},
        {vendor.Url(QStringLiteral("pelkorloader.desktop")), {}, [] {},
         cannot + QStringLiteral(": pelkorloader.desktop är ingen installationsfil")},
        // Sent on from the vendor's host to another https host: never fetched from there.
        {vendor.Url(QStringLiteral("vidare.deb")), {},
         [&] {
             vendor.Server().SetFault(QStringLiteral("/vidare.deb"),
                                      vendorsim::Fault{vendorsim::Fault::Redirect, 302, otherHost.toUtf8()});
         },
         cannot + QStringLiteral(": Servern hänvisade vidare från %1 till %2, men hänvisningen följdes inte: localhost är "
                                 "inte leverantörens server")
                      .arg(vendor.Url(QStringLiteral("vidare.deb")), otherHost)},
        {vendor.Url(QStringLiteral("finns-inte.deb")), {}, [] {},
         cannot + QStringLiteral(": Servern svarade med HTTP-status 404: ") + vendor.Url(QStringLiteral("finns-inte.deb"))},
        {vendor.Url(QStringLiteral("ny.deb")), Sha256("en annan fil"), [] {},
         cannot + QStringLiteral(": filen stämmer inte med kontrollsumman i styrfilen")},
        {vendor.Url(QStringLiteral("ny.deb")), QStringLiteral("1234"), [] {},
         cannot + QStringLiteral(": kontrollsumman i styrfilen är ogiltig")},
        {vendor.Url(QStringLiteral("ny.deb")), {}, [&] { QDir().mkpath(blocked + QStringLiteral("/inuti")); },
         QStringLiteral("Det finns en gammal kopia av uppdateringsfilen %1 som programmet ej lyckas radera.").arg(blocked)},
        {vendor.Url(QStringLiteral("ny.deb")), {},
         [&] {
             // Removes the blocking directory left by the previous case, then points downloads at
             // a folder that does not exist, so the file cannot be created. The cases depend on
             // running in this order.
             QDir(blocked).removeRecursively();
             place.DownloadsFolder = home.filePath(QStringLiteral("finns-inte"));
         },
         QStringLiteral("Kunde ej spara uppdateringsfilen: %1").arg(home.filePath(QStringLiteral("finns-inte/ny.deb")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        c.prepare();
        vendor.Serve(QStringLiteral("pelkor.txt"),
                     ControlFile(QStringLiteral("0615"), QStringLiteral("0616"), {}, c.installer, c.sha256));
        vendor.Server().ClearCalls();
        downloadNewVersion = true;
        EXPECT_EQ(Run(), StartupOutcome::Ended);
        // Entry 0 is the offer and entry 1 is the failure message. The same reason is also the
        // only log line.
        EXPECT_EQ(ask.asked.value(1), QStringLiteral("meddelande: ") + c.message);
        EXPECT_EQ(log.lines, QStringList{c.message}) << "the reason stays in the log";
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(QDir(place.DownloadsFolder).filePath(QStringLiteral("pelkorloader.desktop"))));
    }
    // Asserts that the launcher's path has no recorded requests.
    EXPECT_TRUE(vendor.CallsTo(QStringLiteral("/pelkorloader.desktop")).isEmpty()) << "a launcher is not even fetched";
}

// The installation may name another host of the vendor's for its downloads.
TEST_F(StartupChecksTest, TheInstallationsUpdateHostIsTakenBesideTheWebServersOwn)
{
    vendor.Serve(QStringLiteral("ny.deb"), "installationsfil");
    const QString elsewhere = vendor.Url(QStringLiteral("ny.deb")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616"), {}, elsewhere));
    downloadNewVersion = true;
    updateHost = QStringLiteral("localhost");
    EXPECT_EQ(Run(), StartupOutcome::Ended);
    EXPECT_EQ(opened, QStringList{QDir(place.DownloadsFolder).filePath(QStringLiteral("ny.deb"))})
        << qPrintable(ask.asked.join(QLatin1Char('\n')));
}

// The name comes from the server: one that starts with ":" is still a file in the downloads folder.
TEST_F(StartupChecksTest, AnInstallerNameStartingWithAColonIsSavedAsAFile)
{
    vendor.Serve(QStringLiteral(":ny.deb"), "installationsfil");
    // %3A is an encoded colon, so the name taken from the address is ":ny.deb".
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616"), {},
                                                           vendor.Url(QStringLiteral("%3Any.deb"))));
    downloadNewVersion = true;
    EXPECT_EQ(Run(), StartupOutcome::Ended);
    // Joined to an absolute folder, the name is an ordinary file path. A bare path starting with
    // ":" would be a Qt resource path.
    const QString saved = place.DownloadsFolder + QStringLiteral("/:ny.deb");
    EXPECT_EQ(opened, QStringList{saved}) << qPrintable(ask.asked.join(QLatin1Char('\n')));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("installationsfil"));
}

TEST(InstallerFileName, OnlyAPlainLastPartNamesTheFile)
{
    // The last path segment names the file, and the query string is dropped.
    EXPECT_EQ(InstallerFileName(QStringLiteral("https://h/mac/PelkorLoader.pkg")), QStringLiteral("PelkorLoader.pkg"));
    EXPECT_EQ(InstallerFileName(QStringLiteral("https://h/PelkorLoader.pkg?v=2")), QStringLiteral("PelkorLoader.pkg"));
    // No segment, "..", or a segment hiding a slash as %2F gives an empty name.
    for (const char* address : {"https://h/", "https://h", "https://h/a/..", "https://h/a%2F..", "https://h/.."})
        EXPECT_EQ(InstallerFileName(QString::fromLatin1(address)), QString()) << address;
}

TEST(InstallerAddress, OnlyPackagesAndArchivesOverHttpsFromTheVendorsHosts)
{
    const QStringList hosts = {QStringLiteral("vendor.example"), QStringLiteral("files.vendor.example")};
    const struct {
        const char* address;
        bool taken;
    } cases[] = {
        {"https://vendor.example/PelkorLoader-6.22_amd64.deb", true},
        {"https://VENDOR.example:8443/dl/PelkorLoader-6.22.x86_64.RPM", true},
        {"https://files.vendor.example/PelkorLoader-6.22.tar.gz", true}, // the installation's UpdateHost
        {"https://vendor.example/PelkorLoader.flatpakref", true},
        {"https://vendor.example/PelkorLoader-6.22.zip", true},
        {"http://vendor.example/PelkorLoader-6.22.deb", false},
        {"ftp://vendor.example/PelkorLoader-6.22.deb", false},
        {"https://evil.example/PelkorLoader-6.22.deb", false},
        {"https://vendor.example.evil.example/PelkorLoader-6.22.deb", false},
        {"https://user:pw@vendor.example/PelkorLoader-6.22.deb", false},
        {"https://vendor.example/pelkorloader.desktop", false},
        {"https://vendor.example/PelkorLoader.AppImage", false},
        {"https://vendor.example/install.sh", false},
        {"https://vendor.example/PelkorLoader.deb.desktop", false},
        {"https://vendor.example/.deb", false},
        {"https://vendor.example/", false},
    };
    // An empty refusal means the address is accepted. Accepted addresses use https on a listed
    // host, in any case and with any port, and name a package or archive type. Refused are: other
    // schemes, hosts that only start with a listed name, addresses with user information,
    // launchers, AppImages, scripts, and a name that is only an extension.
    for (const auto& c : cases)
        EXPECT_EQ(InstallerAddressRefusal(QString::fromLatin1(c.address), hosts).isEmpty(), c.taken) << c.address;
    // A host list holding only an empty string accepts no host.
    EXPECT_FALSE(InstallerAddressRefusal(QStringLiteral("https://vendor.example/a.deb"), {QString()}).isEmpty())
        << "no host named, none taken";
}

} // namespace
