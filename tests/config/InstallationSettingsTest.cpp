/*
 * Checks InstallationSettings::Load against ini files written to a temporary folder. Each test
 * checks one thing: the values read and their defaults, the range rule for the two deadlines and
 * how NetOptions turns them into milliseconds, the permission check on the file, and the errors
 * for a missing key or a missing file. Require is called on loaded settings and throws
 * InstallationError whose message names both the section with its key and the file.
 */
#include "config/InstallationSettings.h"
#include "net/NetOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Writes the text to installation.ini in dir and returns its path; every call reuses that same
// path, so a later call overwrites the file an earlier one wrote.
QString writeFile(const QTemporaryDir& dir, const QByteArray& text, QFileDevice::Permissions perms)
{
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    // Permissions are set only after the file is closed, so an owner-read-only mode still lets the
    // text be written first.
    f.setPermissions(perms);
    return path;
}

} // namespace

TEST(InstallationSettings, ReadsEveryKeyAndKeepsDefaultsForMissingOnes)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir,
                                   "[Server]\nWebServer=https://127.0.0.1:4431/\nRestPort=4432\nRestUser=u\nRestPassword=p\n"
                                   "UpdateHost=files.vendor.example\n"
                                   "[Device]\nSysfsRoot=/tmp/sys\nFactoryPin=1234\n[Folders]\nQuibbelUser=q\n",
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Keys absent from the file keep their defaults: DevRoot is /dev, RestUrlPath is
    // api/Server.dll and FtpPort is 21.
    const auto s = InstallationSettings::Load(path);
    EXPECT_EQ(s.WebServer, QStringLiteral("https://127.0.0.1:4431/"));
    EXPECT_EQ(s.RestPort, 4432);
    EXPECT_EQ(s.RestPassword, QStringLiteral("p"));
    EXPECT_EQ(s.SysfsRoot, QStringLiteral("/tmp/sys"));
    EXPECT_EQ(s.DevRoot, QStringLiteral("/dev"));
    EXPECT_EQ(s.RestUrlPath, QStringLiteral("api/Server.dll"));
    EXPECT_EQ(s.FtpPort, 21);
    EXPECT_EQ(s.QuibbelUser, QStringLiteral("q"));
    EXPECT_EQ(s.UpdateHost, QStringLiteral("files.vendor.example"));
    // Only the owner can read or write the file, so no warning is raised.
    EXPECT_FALSE(s.SecretsReadableByOthers());
}

TEST(InstallationSettings, DeadlinesAreWholeSecondsUpToADayAndReachTheClients)
{
    QTemporaryDir dir;
    // Each case lists the deadline lines and the seconds expected after loading. The defaults are
    // 120 and 1800, and a value of 0 or less, a value above 86400, or text that is not a number
    // falls back to them.
    const struct {
        const char* lines;
        int request;
        int archive;
    } cases[] = {
        {"", 120, 1800},
        {"RequestDeadline=30\nArchiveDeadline=3600\n", 30, 3600},
        {"RequestDeadline=0\nArchiveDeadline=-5\n", 120, 1800},       // no time at all is no deadline anyone meant
        {"RequestDeadline=86401\nArchiveDeadline=lång\n", 120, 1800}, // beyond a day, or no number
    };
    for (const auto& c : cases) {
        // The file is rewritten for every case, so no deadline carries over from the case before.
        const QString path = writeFile(dir, QByteArray("[Server]\n") + c.lines, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto s = InstallationSettings::Load(path);
        EXPECT_EQ(s.RequestDeadlineSeconds, c.request) << c.lines;
        EXPECT_EQ(s.ArchiveDeadlineSeconds, c.archive) << c.lines;
        // NetOptions holds the deadlines in milliseconds: RequestDeadline=30 becomes a DeadlineMs
        // of 30000.
        const NetOptions options = NetOptions::FromInstallation(s);
        EXPECT_EQ(options.DeadlineMs, c.request * 1000) << c.lines;
        EXPECT_EQ(options.ArchiveDeadlineMs, c.archive * 1000) << c.lines;
    }
}

TEST(InstallationSettings, WarnsAboutSecretsOthersCanRead)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[Server]\nRestPassword=p\n",
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(InstallationSettings::Load(path).SecretsReadableByOthers());
}

// A file root shares with a group (0640) is read by that group's members without a warning; a
// user's own file readable by a group still warns.
TEST(InstallationSettings, FileRootSharesWithAGroupIsNoWarning)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[Server]\nRestPassword=p\n",
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // When run as root (uid 0) a group-readable file raises no warning; for any other user the
    // same file does.
    EXPECT_EQ(InstallationSettings::Load(path).SecretsReadableByOthers(), ::getuid() != 0);
}

TEST(InstallationSettings, MissingRequiredKeyNamesFileAndKey)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[Server]\n", QFileDevice::ReadOwner);
    const auto s = InstallationSettings::Load(path);
    try {
        // RestHost does not appear in the file, so Require throws.
        s.Require(QStringLiteral("Server"), QStringLiteral("RestHost"), s.RestHost);
        FAIL() << "no error";
    } catch (const InstallationError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("[Server] RestHost")));
        EXPECT_TRUE(message.contains(path));
    }
}

TEST(InstallationSettings, ExplicitFileThatDoesNotExistIsAnError)
{
    // When a path is given and no file exists there, Load throws instead of using the defaults.
    EXPECT_THROW(InstallationSettings::Load(QStringLiteral("/nonexistent/installation.ini")), InstallationError);
}
