/*
 * Tests UserSettings, an INI file store opened at a given path or at a default one. Fresh
 * instances read values back to check that they were written to the file. The tests cover the
 * PersonalCams default of 50 and its clamp to 0..50000, and a failed write reported as false. They
 * also cover the move of a legacy home-folder file into the XDG configuration folder with
 * owner-only permissions, and the window position, unit ID and dismissed-notice keys. Each test
 * works inside its own QTemporaryDir.
 */
#include "app/UserSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every read uses a new UserSettings, so the value must have reached the file and not just an
// object in memory.
TEST(UserSettings, PersonalCamsDefaultsTo50AndSurvivesAReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PelkorLoader.ini"));
    EXPECT_EQ(UserSettings(path).PersonalCams(), 50);

    ASSERT_TRUE(UserSettings(path).SetPersonalCams(120));
    EXPECT_EQ(UserSettings(path).PersonalCams(), 120);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw text shows the section and key name under which the count is stored.
    EXPECT_TRUE(file.readAll().contains("[Unit]\nPersonalCams=120"));
}

TEST(UserSettings, AValueThatIsNoNumberReadsAsTheDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PelkorLoader.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "many" is no number, so the default 50 is read; the ID key beside it shows that other keys
    // in the section do not change that.
    file.write("[Unit]\nPersonalCams=many\nID=0x0000000000000042\n");
    file.close();
    EXPECT_EQ(UserSettings(path).PersonalCams(), 50);
}

TEST(UserSettings, PersonalCamsOutsideTheRangeAreBroughtIntoIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PelkorLoader.ini"));
    // A 16-bit count would read -1 as 65535 slots and wrap 70000 to 4464.
    const struct {
        const char* stored;
        int read;
    } cases[] = {{"-1", 0}, {"70000", 50000}, {"50000", 50000}, {"0", 0}, {"2147483647", 50000}};
    for (const auto& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Unit]\nPersonalCams=") + c.stored + "\n");
        file.close();
        EXPECT_EQ(UserSettings(path).PersonalCams(), c.read) << c.stored;
    }
    // The same range holds for values set through the program: -5 reads back as 0 and 65536 as
    // 50000.
    ASSERT_TRUE(UserSettings(path).SetPersonalCams(-5));
    EXPECT_EQ(UserSettings(path).PersonalCams(), 0);
    ASSERT_TRUE(UserSettings(path).SetPersonalCams(65536));
    EXPECT_EQ(UserSettings(path).PersonalCams(), 50000);
}

TEST(UserSettings, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // With a plain file where the settings folder should be, the folder cannot be created, so
    // SetPersonalCams must return false.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_FALSE(UserSettings(dir.filePath(QStringLiteral("file/PelkorLoader.ini"))).SetPersonalCams(7));
}

// The default file lives under the XDG configuration folder; the one earlier versions kept in the
// home folder moves there once, leaving a line that says where it went.
TEST(UserSettings, DefaultFileIsUnderXdgConfigAndTheOldOneMovesThereOnce)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables point into the temporary folder, so the default path and the legacy file stay
    // isolated; the saved values are put back at the end.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("konfig")).toLocal8Bit());
    // The default is the XDG configuration folder, then pelkorloader, then PelkorLoader.ini.
    const QString moved = home.filePath(QStringLiteral("konfig/pelkorloader/PelkorLoader.ini"));
    EXPECT_EQ(UserSettings::DefaultPath(), moved);

    const QString old = home.filePath(QStringLiteral("PelkorLoader.ini"));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Unit]\nID=0x0012345678ABCDEF\nPersonalCams=77\n");
        // The legacy file is made readable by group and others, so the later checks show that the
        // moved copy is restricted.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    // A default-constructed instance performs the move and then reads from the new path.
    UserSettings settings;
    EXPECT_EQ(settings.Path(), moved);
    EXPECT_EQ(settings.UnitId(), QStringLiteral("0x0012345678ABCDEF"));
    EXPECT_EQ(settings.PersonalCams(), 77);
    // 0x0077 masks the group and other bits of QFileDevice::Permissions; zero means only the owner
    // has access, and the next check asks the same of the folder.
    EXPECT_EQ(QFileInfo(moved).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(QFileInfo(moved).absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
    QFile note(old);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    const QByteArray left = note.readAll();
    // The old path keeps only a note that starts with "; ", which is an INI comment, and names the
    // new path.
    EXPECT_TRUE(left.startsWith("; ") && left.contains(moved.toUtf8())) << left.constData();

    // Written again, the file stays the user's own; a second start moves nothing back or over.
    ASSERT_TRUE(settings.SetPersonalCams(12));
    EXPECT_EQ(QFileInfo(moved).permissions() & 0x0077, QFileDevice::Permissions());
    // The legacy path now holds only the note, so a second move reports false and leaves the
    // written 12 in place.
    EXPECT_FALSE(UserSettings::MoveLegacyFile());
    EXPECT_EQ(UserSettings().PersonalCams(), 12);

    qputenv("HOME", savedHome);
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(UserSettings, WindowPositionIdentifierAndNoticesAsTheProgramWritesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PelkorLoader.ini"));
    UserSettings settings(path);
    // A new file has no window position and an empty unit ID, and it shows every notice.
    EXPECT_FALSE(settings.WindowPosition().Top.has_value());
    EXPECT_EQ(settings.UnitId(), QString());
    EXPECT_TRUE(settings.ShowNotice(QStringLiteral("info.txt")));

    // The order is top, left, height, as the reread confirms; a negative left is kept.
    ASSERT_TRUE(settings.SetWindowPosition(40, -300, 700));
    ASSERT_TRUE(settings.SetUnitId(QStringLiteral("0x0012345678ABCDEF")));
    ASSERT_TRUE(settings.DismissNotice(QStringLiteral("info.txt")));
    // A notice name with a folder part is a key of its own: dismissing "gamla/nyheter.htm" still
    // leaves "nyheter.htm" shown.
    ASSERT_TRUE(settings.DismissNotice(QStringLiteral("gamla/nyheter.htm")));

    const UserSettings reread(path);
    EXPECT_EQ(reread.WindowPosition().Top, 40);
    EXPECT_EQ(reread.WindowPosition().Left, -300);
    EXPECT_EQ(reread.WindowPosition().Height, 700);
    EXPECT_EQ(reread.UnitId(), QStringLiteral("0x0012345678ABCDEF"));
    EXPECT_FALSE(reread.ShowNotice(QStringLiteral("info.txt")));
    EXPECT_FALSE(reread.ShowNotice(QStringLiteral("gamla/nyheter.htm")));
    EXPECT_TRUE(reread.ShowNotice(QStringLiteral("nyheter.htm")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The keys appear sorted by name, not in the order they were passed.
    EXPECT_TRUE(text.contains("[WindowPos]\nHeight=700\nLeft=-300\nTop=40")) << text.constData();
    EXPECT_TRUE(text.contains("[Message]\n")) << text.constData();
}
