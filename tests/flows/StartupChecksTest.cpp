#include "ScriptedInteraction.h"

#include "RecordingSink.h"
#include "VendorFixture.h"

#include "app/UserSettings.h"
#include "device/VigilnavPelkor.h"
#include "flows/StartupChecks.h"
#include "flows/VendorClients.h"
#include "common/LocaleFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray ControlFile(const QString& minimum, const QString& current, const QStringList& messages = {},
                       const QString& installer = {})
{
    QString text = QStringLiteral("; styrfil\r\n");
    if (!minimum.isEmpty())
        text += QStringLiteral("MIN_MAC_VER %1\r\n").arg(minimum);
    if (!current.isEmpty())
        text += QStringLiteral("CURRENT_MAC_VER %1\r\n").arg(current);
    if (!installer.isEmpty())
        text += QStringLiteral("LATEST_MAC64_SOFT %1\r\n").arg(installer);
    for (const QString& name : messages)
        text += QStringLiteral("MESSAGE %1\r\n").arg(name);
    return text.toLatin1();
}

const QString ServerMessage = QStringLiteral(
    "meddelande: Programmet kunde inte ansluta till Rurureda server. Kontrollera internetanslutning och eventuell brandvägg");

// The start-up checks of one program run against the vendor's stand-in, with a scripted user.
class StartupChecksTest : public ::testing::Test {
protected:
    StartupChecksTest()
    {
        vendor.Serve(QStringLiteral("logger.txt"), "PELKOR_FW 526\r\n");
        settings.emplace(home.filePath(QStringLiteral("PelkorLoader.ini")));
        place.DownloadsFolder = home.filePath(QStringLiteral("Hämtningar"));
        QDir().mkpath(place.DownloadsFolder);
        place.Open = [this](const QString& file) {
            opened << file;
            return true;
        };
    }

    StartupOutcome Run()
    {
        // A fresh device object per run, as every program start has one.
        device.emplace(vendor.Installation());
        GiveVendorClients(*device);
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
};

TEST_F(StartupChecksTest, VersionMatrixAgainstTheProgramsOwn6_21)
{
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
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Databasen för fartkameror är senast uppdaterad: ")
                                     + FormatShortDate(QDate(2026, 1, 10))});
    EXPECT_TRUE(ask.asked.isEmpty());
    // The second control file is loaded for the firmware age check at connection.
    EXPECT_EQ(device->GetIniInt(QStringLiteral("PELKOR_FW")), 526);
}

TEST_F(StartupChecksTest, ServerFailuresEndTheRun)
{
    // No control file at all.
    EXPECT_EQ(Run(), StartupOutcome::ServerUnreachable);
    EXPECT_EQ(ask.asked, QStringList{ServerMessage});

    // A control file without the minimum version: the program ends without a word.
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile({}, QStringLiteral("0615")));
    EXPECT_EQ(Run(), StartupOutcome::NoVersionKeys);
    EXPECT_TRUE(ask.asked.isEmpty());
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("06x5"), QStringLiteral("0615")));
    EXPECT_EQ(Run(), StartupOutcome::NoVersionKeys);

    // The second control file missing gives the same server message.
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0615")));
    QFile::remove(vendor.Server().DataFolder() + QStringLiteral("/logger.txt"));
    EXPECT_EQ(Run(), StartupOutcome::ServerUnreachable);
    EXPECT_EQ(ask.asked, QStringList{ServerMessage});
}

TEST_F(StartupChecksTest, TheDatabaseDateFailingStillLetsTheProgramGoOn)
{
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0615")));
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
    vendor.Serve(QStringLiteral("stor.txt"), QByteArray(10 * 1024 * 1024, 'x'));
    vendor.Serve(QStringLiteral("nyheter.htm"), "<h1>Nyheter</h1>");

    dismiss = {QStringLiteral("info.txt")};
    ASSERT_EQ(Run(), StartupOutcome::Ready);
    // The missing one and the 10 MB one are skipped without a word.
    EXPECT_EQ(ask.asked, (QStringList{QStringLiteral("meddelande info.txt: text"), QStringLiteral("meddelande VIKTIGT.TXT: webb"),
                                      QStringLiteral("meddelande nyheter.htm: webb")}));
    ASSERT_EQ(ask.notices.size(), 3);
    EXPECT_EQ(ask.notices[0].Content, QByteArray("V\xe4lkommen\r\n"));
    EXPECT_EQ(ask.notices[1].Address, vendor.Url(QStringLiteral("VIKTIGT.TXT")));

    // The next run leaves out the dismissed notice only.
    dismiss.clear();
    ASSERT_EQ(Run(), StartupOutcome::Ready);
    EXPECT_EQ(ask.asked, (QStringList{QStringLiteral("meddelande VIKTIGT.TXT: webb"), QStringLiteral("meddelande nyheter.htm: webb")}));
    EXPECT_FALSE(settings->ShowNotice(QStringLiteral("info.txt")));
    EXPECT_TRUE(settings->ShowNotice(QStringLiteral("nyheter.htm")));
}

TEST_F(StartupChecksTest, TheNewVersionIsDownloadedHandedToTheOpenerAndTheProgramEnds)
{
    vendor.Serve(QStringLiteral("PelkorLoader-6.22.pkg"), "installationsfil");
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616"), {},
                                                           vendor.Url(QStringLiteral("PelkorLoader-6.22.pkg"))));
    QFile old(QDir(place.DownloadsFolder).filePath(QStringLiteral("PelkorLoader-6.22.pkg")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("en gammal kopia som är längre");
    old.close();

    downloadNewVersion = true;
    EXPECT_EQ(Run(), StartupOutcome::Ended);
    ASSERT_EQ(opened, QStringList{old.fileName()});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("installationsfil"));
    EXPECT_FALSE(old.permissions() & QFileDevice::ExeOwner);
}

TEST_F(StartupChecksTest, DownloadFailuresEachGiveTheirMessage)
{
    vendor.Serve(QStringLiteral("ny.pkg"), "installationsfil");
    const QString blocked = QDir(place.DownloadsFolder).filePath(QStringLiteral("ny.pkg"));
    const struct {
        QString installer;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {{}, [] {}, QStringLiteral("meddelande: Kan ej hämta uppdaterad version")},
        {vendor.Url(QString()), [] {},
         QStringLiteral("meddelande: Kan ej hämta uppdaterad version: adressen %1 saknar filnamn").arg(vendor.Url(QString()))},
        {vendor.Url(QStringLiteral("finns-inte.pkg")), [] {}, QStringLiteral("meddelande: Kan ej hämta uppdaterad version")},
        {vendor.Url(QStringLiteral("ny.pkg")), [&] { QDir().mkpath(blocked + QStringLiteral("/inuti")); },
         QStringLiteral("meddelande: Det finns en gammal kopia av uppdateringsfilen %1 som programmet ej lyckas radera.").arg(blocked)},
        {vendor.Url(QStringLiteral("ny.pkg")),
         [&] {
             QDir(blocked).removeRecursively();
             place.DownloadsFolder = home.filePath(QStringLiteral("finns-inte"));
         },
         QStringLiteral("meddelande: Kunde ej spara uppdateringsfilen: %1").arg(home.filePath(QStringLiteral("finns-inte/ny.pkg")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        c.prepare();
        vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616"), {}, c.installer));
        downloadNewVersion = true;
        EXPECT_EQ(Run(), StartupOutcome::Ended);
        EXPECT_EQ(ask.asked.value(1), c.message);
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST(InstallerFileName, OnlyAPlainLastPartNamesTheFile)
{
    EXPECT_EQ(InstallerFileName(QStringLiteral("https://h/mac/PelkorLoader.pkg")), QStringLiteral("PelkorLoader.pkg"));
    EXPECT_EQ(InstallerFileName(QStringLiteral("https://h/PelkorLoader.pkg?v=2")), QStringLiteral("PelkorLoader.pkg"));
    for (const char* address : {"https://h/", "https://h", "https://h/a/..", "https://h/a%2F..", "https://h/.."})
        EXPECT_EQ(InstallerFileName(QString::fromLatin1(address)), QString()) << address;
}

} // namespace
