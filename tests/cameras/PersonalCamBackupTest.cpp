#include "cameras/PersonalCamBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the data folder at a temporary one for the test's lifetime.
class DataHome {
public:
    explicit DataHome(const QByteArray& value)
        : saved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", value);
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", saved); }

private:
    QByteArray saved;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PersonalCamBackup, FolderFollowsXdgDataHomeWhenAbsolute)
{
    QTemporaryDir dir;
    {
        const DataHome home(dir.path().toLocal8Bit());
        EXPECT_EQ(PersonalCamBackup::Folder(), dir.filePath(QStringLiteral("pelkorloader")));
    }
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    {
        const DataHome relative("relative/share");
        EXPECT_EQ(PersonalCamBackup::Folder(), dir.filePath(QStringLiteral(".local/share/pelkorloader")));
    }
    qputenv("HOME", savedHome);
}

TEST(PersonalCamBackup, NameCarriesSerialAndTime)
{
    EXPECT_EQ(PersonalCamBackup::FileName(0xABCDEF0123ull, QDateTime(QDate(2026, 1, 10), QTime(8, 5, 9))),
              QStringLiteral("egna-positioner-000000ABCDEF0123-20260110-080509.Vigilnav"));
}

TEST(PersonalCamBackup, WritesTheRecordsAndNeverReplacesAnEarlierCopy)
{
    QTemporaryDir dir;
    const DataHome home(dir.path().toLocal8Bit());
    QString error;
    const QByteArray first(660, '\x11');
    const QByteArray second(330, '\x22');
    const QString a = PersonalCamBackup::Write(42, first, error);
    const QString b = PersonalCamBackup::Write(42, second, error);
    ASSERT_FALSE(a.isEmpty()) << qPrintable(error);
    ASSERT_FALSE(b.isEmpty()) << qPrintable(error);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(dir.filePath(QStringLiteral("pelkorloader/egna-positioner-000000000000002A-"))));
    EXPECT_EQ(ReadAll(a), first);
    EXPECT_EQ(ReadAll(b), second);
}

TEST(PersonalCamBackup, AnUnwritableFolderGivesAnErrorAndNoPath)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DataHome home(blocker.fileName().toLocal8Bit()); // a file where the folder should be
    QString error;
    EXPECT_TRUE(PersonalCamBackup::Write(1, QByteArray(330, '\0'), error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
