/*
 * Writes a settings file whose values contain separators and comment characters, leading and
 * quoted spaces, and UTF-8 letters. It then loads the file with InstallationSettings::FromFile and
 * checks that each value comes back as written and that the ports are read as numbers.
 */
#include "QtPrinters.h"
#include "config/InstallationSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(InstallationSettings, PasswordsAreTakenExactlyAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; kommentar\n[Server]\nRestPassword = ab;cd,ef#g=h \n# kommentar\n"
               "[Folders]\nPelkorUser=anna\nPelkorPassword=\"  med blanksteg, \"\nQuibbelPassword=\xc3\xa5\xc3\xa4\xc3\xb6\n"
               "[Ftp]\nPort=2121\n");
    file.close();
    const InstallationSettings s = InstallationSettings::FromFile(path);
    // Only the trailing space is dropped; the ;, #, = and comma inside the value stay.
    EXPECT_EQ(s.RestPassword, QStringLiteral("ab;cd,ef#g=h"));
    EXPECT_EQ(s.PelkorUser, QStringLiteral("anna"));
    EXPECT_EQ(s.PelkorPassword, QStringLiteral("  med blanksteg, "));
    EXPECT_EQ(s.QuibbelPassword, QString::fromUtf8("åäö"));
    EXPECT_EQ(s.FtpPort, 2121);
    // The file sets no REST port, so RestPort is 443.
    EXPECT_EQ(s.RestPort, 443);
}
