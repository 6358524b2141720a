#include "config/InstallationSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QTemporaryDir& dir, const QByteArray& text, QFileDevice::Permissions perms)
{
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    f.setPermissions(perms);
    return path;
}

} // namespace

TEST(InstallationSettings, ReadsEveryKeyAndKeepsDefaultsForMissingOnes)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir,
                                   "[Server]\nWebServer=https://127.0.0.1:4431/\nRestPort=4432\nRestUser=u\nRestPassword=p\n"
                                   "[Device]\nSysfsRoot=/tmp/sys\nFactoryPin=1234\n[Folders]\nQuibbelUser=q\n",
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto s = InstallationSettings::Load(path);
    EXPECT_EQ(s.WebServer, QStringLiteral("https://127.0.0.1:4431/"));
    EXPECT_EQ(s.RestPort, 4432);
    EXPECT_EQ(s.RestPassword, QStringLiteral("p"));
    EXPECT_EQ(s.SysfsRoot, QStringLiteral("/tmp/sys"));
    EXPECT_EQ(s.DevRoot, QStringLiteral("/dev"));
    EXPECT_EQ(s.RestUrlPath, QStringLiteral("api/Server.dll"));
    EXPECT_EQ(s.FtpPort, 21);
    EXPECT_EQ(s.QuibbelUser, QStringLiteral("q"));
    EXPECT_FALSE(s.SecretsReadableByOthers());
}

TEST(InstallationSettings, WarnsAboutSecretsOthersCanRead)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[Server]\nRestPassword=p\n",
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(InstallationSettings::Load(path).SecretsReadableByOthers());
}

TEST(InstallationSettings, MissingRequiredKeyNamesFileAndKey)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[Server]\n", QFileDevice::ReadOwner);
    const auto s = InstallationSettings::Load(path);
    try {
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
    EXPECT_THROW(InstallationSettings::Load(QStringLiteral("/nonexistent/installation.ini")), InstallationError);
}
