/*
 * Runs the CLI's check-server and identify commands as child processes against a fixture that
 * serves the vendor's files and records HTTP calls. The tests check exit codes, stdout and stderr
 * text, JSON documents and the recorded calls. ServerCli serves logger.txt and a default control
 * file when it is built. Control replaces the control file, and a test may serve or remove other
 * files before calling Run. Run rewrites the installation file on every call and uses one settings
 * path in the temporary directory, so anything the CLI remembers in its settings carries over
 * between runs within one test.
 */
#include "PlainHttpServer.h"
#include "VendorFixture.h"

#include "DeviceEmulator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Run returns the default value, exit code -1 with empty text, when the process did not finish in
// time, so the checks fail instead of hanging.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// pelkorloader-cli against the vendor's stand-in (and an emulated device where one is needed).
class ServerCli : public ::testing::Test {
protected:
    ServerCli()
    {
        // These three firmware minimums come back later as 500, 510 and 259 in the text line and
        // in the JSON firmwareMinimums object.
        vendor.Serve(QStringLiteral("logger.txt"), "PELKOR_FW 500\r\nPELKOR_GPRS_FW 510\r\nVIGILNAV_FW 259\r\n");
        Control(QStringLiteral("0615"), QStringLiteral("0615"));
    }

    // Serving pelkor.txt again replaces the previous control file, which is why the version loop
    // can call this once per case. `more` is appended as raw bytes after the three standard lines,
    // for example MESSAGE entries.
    void Control(const QString& minimum, const QString& current, const QByteArray& more = {})
    {
        vendor.Serve(QStringLiteral("pelkor.txt"),
                     QStringLiteral("MIN_MAC_VER %1\r\nCURRENT_MAC_VER %2\r\nLATEST_MAC64_SOFT %3\r\n")
                             .arg(minimum, current, vendor.Url(QStringLiteral("PelkorLoader-6.22.pkg")))
                             .toLatin1()
                         + more);
    }

    CliResult Run(const QStringList& command, const QString& extraInstallation = {})
    {
        // The file is rebuilt on every call, so extra lines given to one run are gone by the next
        // one.
        const QString installation = dir.filePath(QStringLiteral("installation.ini"));
        QFile file(installation);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The newline keeps the server's own ini text apart from the extra lines, such as the
        // emulator's device section.
        file.write((vendor.Server().InstallationIni() + QLatin1Char('\n') + extraInstallation).toUtf8());
        file.close();
        QProcess cli;
        cli.start(QStringLiteral(PELKORLOADER_CLI_PATH),
                  QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"), Settings()} + command);
        // Killing and then waiting again reaps the child before Run returns the default result.
        if (!cli.waitForFinished(60000)) {
            cli.kill();
            cli.waitForFinished();
            return {};
        }
        return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
    }

    // The identify test reads Unit/ID from this same path after the run.
    QString Settings() const { return dir.filePath(QStringLiteral("PelkorLoader.ini")); }

    VendorFixture vendor;
    QTemporaryDir dir;
};

TEST_F(ServerCli, CheckServerReportsTheVersionMatrixWithItsExitCodes)
{
    const QString address = vendor.Url(QStringLiteral("PelkorLoader-6.22.pkg"));
    // Each row gives the minimum and current version in the control file, the expected exit code,
    // and the version line expected on stdout. The program's own version reads as major 6, minor
    // 0x15, so "0615" equals it. With "0616" as current only, a newer version is offered and the
    // exit is 0. With "0616" as the minimum, the program is below it, so an update is required and
    // the exit is 1.
    const struct {
        QString minimum, current;
        int exitCode;
        QString versionLine; // empty: none
    } cases[] = {
        {QStringLiteral("0615"), QStringLiteral("0615"), 0, {}},
        {QStringLiteral("0615"), QStringLiteral("0616"), 0, QStringLiteral("En ny programversion finns tillgänglig: ") + address},
        {QStringLiteral("0616"), QStringLiteral("0616"), 1,
         QStringLiteral("Programmet måste uppdateras: den nya versionen finns på ") + address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.minimum + QLatin1Char('/') + c.current).toStdString());
        Control(c.minimum, c.current);
        const CliResult result = Run({QStringLiteral("check-server")});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        // The first row prints neither version line. Each of the other two rows prints exactly the
        // kind named in its versionLine.
        EXPECT_EQ(result.out.contains(QStringLiteral("En ny programversion")) || result.out.contains(QStringLiteral("måste uppdateras")),
                  !c.versionLine.isEmpty());
        if (!c.versionLine.isEmpty()) {
            EXPECT_TRUE(result.out.contains(c.versionLine)) << result.out.toStdString();
        }
        // The database date line appears only when the checks let the program go on, so it is
        // missing on the required-update row.
        EXPECT_EQ(result.out.contains(QStringLiteral("Databasen för fartkameror är senast uppdaterad: ")), c.exitCode == 0);
    }
}

TEST_F(ServerCli, CheckServerPrintsNoticesAndTheSecondControlFile)
{
    // borta.txt is listed but never served, and it must not appear in the output at all.
    Control(QStringLiteral("0615"), QStringLiteral("0615"), "MESSAGE info.txt\r\nMESSAGE nyheter.htm\r\nMESSAGE borta.txt\r\n");
    // An escape sequence or a bell in a notice never reaches the terminal.
    vendor.Serve(QStringLiteral("info.txt"), "V\xe4lkommen!\r\n\x1b]0;titel\x07Slut\r\n");
    vendor.Serve(QStringLiteral("nyheter.htm"), "<h1>Nyheter</h1>");
    const CliResult result = Run({QStringLiteral("check-server")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The Latin-1 byte becomes ä and CRLF becomes a newline. The escape and bell bytes each become
    // a space, so "\x1b]0;titel\x07Slut" turns into " ]0;titel Slut".
    EXPECT_TRUE(result.out.contains(QStringLiteral("Information från Solvarp AB (info.txt):\nVälkommen!\n ]0;titel Slut\n")))
        << result.out.toStdString();
    // An .htm notice is shown as its address, not its content.
    EXPECT_TRUE(result.out.contains(QStringLiteral("Information från Solvarp AB: ") + vendor.Url(QStringLiteral("nyheter.htm"))));
    EXPECT_FALSE(result.out.contains(QStringLiteral("borta.txt")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("logger.txt: lägsta firmwareversioner PELKOR_FW 500, PELKOR_GPRS_FW 510, VIGILNAV_FW 259")));
}

// check-server --json: one document on stdout with what the checks found, the lines on stderr;
// also when the checks end the program.
TEST_F(ServerCli, CheckServerAsJson)
{
    // The current version is above the program's, so newerVersion is true and updateRequired is
    // false, giving exit 0.
    Control(QStringLiteral("0615"), QStringLiteral("0616"), "MESSAGE info.txt\r\nMESSAGE nyheter.htm\r\n");
    vendor.Serve(QStringLiteral("info.txt"), "V\xe4lkommen!\r\n\x1b[2J");
    vendor.Serve(QStringLiteral("nyheter.htm"), "<h1>Nyheter</h1>");
    CliResult result = Run({QStringLiteral("check-server"), QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // In --json mode the human-readable lines go to stderr, so stdout holds nothing but the
    // document.
    EXPECT_TRUE(result.err.contains(QStringLiteral("En ny programversion finns tillgänglig: ")));
    EXPECT_TRUE(result.err.contains(QStringLiteral("Databasen för fartkameror är senast uppdaterad: ")));
    QJsonParseError error{};
    QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    EXPECT_EQ(json[u"outcome"].toString(), QStringLiteral("ready"));
    EXPECT_EQ(json[u"programVersion"].toObject(), (QJsonObject{{QStringLiteral("major"), 6}, {QStringLiteral("minor"), 21}}));
    // "0615" is read with its last two digits as hexadecimal minor, 0x15 = 21, which is why it
    // equals programVersion 6.21.
    EXPECT_EQ(json[u"minimumVersion"].toObject(), (QJsonObject{{QStringLiteral("major"), 6}, {QStringLiteral("minor"), 0x15}}));
    EXPECT_EQ(json[u"currentVersion"][u"minor"].toInt(), 0x16);
    EXPECT_EQ(json[u"newerVersion"], QJsonValue(true));
    EXPECT_EQ(json[u"updateRequired"], QJsonValue(false));
    EXPECT_EQ(json[u"newVersionAddress"].toString(), vendor.Url(QStringLiteral("PelkorLoader-6.22.pkg")));
    EXPECT_EQ(json[u"firmwareMinimums"].toObject(),
              (QJsonObject{{QStringLiteral("pelkor"), 500}, {QStringLiteral("pelkorGprs"), 510}, {QStringLiteral("vigilnav"), 259}}));
    const QDateTime newest = QDateTime::fromString(json[u"newestDatabase"].toString(), Qt::ISODate);
    EXPECT_EQ(newest.date(), QDate(2026, 1, 10)) << json[u"newestDatabase"].toString().toStdString();
    const QJsonArray notices = json[u"notices"].toArray();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0][u"kind"].toString(), QStringLiteral("text"));
    // The escape byte becomes a space in the JSON text as well: "\x1b[2J" becomes " [2J".
    EXPECT_EQ(notices[0][u"text"].toString(), QStringLiteral("Välkommen!\n [2J"));
    EXPECT_EQ(notices[1][u"kind"].toString(), QStringLiteral("web"));
    EXPECT_EQ(notices[1][u"address"].toString(), vendor.Url(QStringLiteral("nyheter.htm")));

    // Without logger.txt the run reports serverUnreachable with exit 1 and leaves out
    // firmwareMinimums entirely.
    QFile::remove(vendor.Server().DataFolder() + QStringLiteral("/logger.txt"));
    result = Run({QStringLiteral("check-server"), QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, 1);
    json = QJsonDocument::fromJson(result.out.toUtf8()).object();
    EXPECT_EQ(json[u"outcome"].toString(), QStringLiteral("serverUnreachable"));
    EXPECT_FALSE(json.contains(QStringLiteral("firmwareMinimums")));

    // A control file without the installer's address: null, not an empty text.
    vendor.Serve(QStringLiteral("pelkor.txt"), "MIN_MAC_VER 0615\r\nCURRENT_MAC_VER 0615\r\n");
    result = Run({QStringLiteral("check-server"), QStringLiteral("--json")});
    json = QJsonDocument::fromJson(result.out.toUtf8()).object();
    // The key has to be present and null. A missing key would fail here rather than in the null
    // check below.
    ASSERT_TRUE(json.contains(QStringLiteral("newVersionAddress"))) << result.out.toStdString();
    EXPECT_TRUE(json[u"newVersionAddress"].isNull());
}

TEST_F(ServerCli, CheckServerFailuresAreClear)
{
    Control(QStringLiteral("0615"), QStringLiteral("0615"));
    // In text mode the same missing logger.txt gives exit 1 and a connection message on stderr.
    QFile::remove(vendor.Server().DataFolder() + QStringLiteral("/logger.txt"));
    CliResult result = Run({QStringLiteral("check-server")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Programmet kunde inte ansluta till Rurureda server"))) << result.err.toStdString();

    // A control file without MIN_MAC_VER fails with exit 1, and the missing key is named on
    // stderr.
    vendor.Serve(QStringLiteral("pelkor.txt"), "CURRENT_MAC_VER 0615\r\n");
    result = Run({QStringLiteral("check-server")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("MIN_MAC_VER"))) << result.err.toStdString();
}

// Ctrl-C while the checks wait on a server that took the request and sends a byte now and then
// (never stalling, so only the 60 s deadline would end it): the run ends at once, saying it was
// interrupted rather than blaming the server, with exit 1.
TEST_F(ServerCli, CtrlCEndsCheckServerAtOnceWhileTheServerTrickles)
{
    PlainHttpServer trickling(&PlainHttpServer::Trickle);
    const QString installation = dir.filePath(QStringLiteral("långsam.ini"));
    QFile file(installation);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The installation file has only a server section pointing at the trickling server. Its 60 s
    // deadline is far beyond the 10 s wait below, so only the signal can end the run in time.
    file.write(QStringLiteral("[Server]\nWebServer=%1\nRequestDeadline=60\n").arg(trickling.Url(QString())).toUtf8());
    file.close();
    const QString interrupted = QStringLiteral("Operationen avbruten av användaren");
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        QProcess cli;
        QStringList arguments{QStringLiteral("--installation"), installation, QStringLiteral("--settings"), Settings(),
                              QStringLiteral("check-server")};
        if (json)
            arguments << QStringLiteral("--json");
        cli.start(QStringLiteral(PELKORLOADER_CLI_PATH), arguments);
        ASSERT_TRUE(cli.waitForStarted());
        // The test waits for 2 requests with --json and 1 in text mode, so the signal arrives
        // while a request is still open.
        ASSERT_TRUE(trickling.WaitForRequests(json ? 2 : 1, 30000));

        ::kill(pid_t(cli.processId()), SIGINT);
        // If the CLI is still running after 10 s it is killed and reaped before the assertion
        // fails.
        const bool ended = cli.waitForFinished(10000);
        if (!ended) {
            cli.kill();
            cli.waitForFinished();
        }
        ASSERT_TRUE(ended) << "still waiting on the server 10 s after Ctrl-C";
        // A normal exit with code 1 means the CLI handled SIGINT itself instead of being ended by
        // the signal.
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 1);
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_FALSE((out + err).contains(QStringLiteral("kunde inte ansluta"))) << err.toStdString();
        // With --json, stdout carries the cancelled outcome and stderr holds only the interruption
        // line. In text mode that line goes to stdout.
        if (json) {
            EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8()).object()[u"outcome"].toString(), QStringLiteral("cancelled"));
            EXPECT_EQ(err.trimmed(), interrupted);
        } else {
            EXPECT_EQ(out.trimmed(), interrupted);
        }
    }
}

TEST_F(ServerCli, IdentifyLeavesExactlyOneUsageRecordAndRemembersTheDevice)
{
    devicesim::DeviceEmulator emulator;
    // The emulator's installation lines are appended to the server's, so the CLI finds the
    // emulated device.
    const CliResult result = Run({QStringLiteral("identify")}, emulator.InstallationIni());
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral(", ID: 0x0012345678ABCDEF"))) << result.out.toStdString();

    // One identify run must post exactly one record to the Log endpoint.
    const auto calls = vendor.CallsTo(QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/\"Log\""));
    ASSERT_EQ(calls.size(), 1);
    // The record is the "log" string in the posted JSON body. It must hold the serial with a 0x
    // prefix and surrounding spaces.
    const QString record = QJsonDocument::fromJson(calls[0].Body).object().value(QLatin1String("log")).toString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("PelkorLoader 6.21 260728 Linux "))) << record.toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral(" 0x0012345678ABCDEF "))) << record.toStdString();
    // The serial is remembered in the settings file under Unit/ID.
    EXPECT_EQ(QSettings(Settings(), QSettings::IniFormat).value(QStringLiteral("Unit/ID")).toString(),
              QStringLiteral("0x0012345678ABCDEF"));
    // Pelkor 2.1 (513) against PELKOR_FW 500 and a server that accepts it: no warning.
    EXPECT_FALSE(result.err.contains(QStringLiteral("för gammal")));
}

} // namespace
