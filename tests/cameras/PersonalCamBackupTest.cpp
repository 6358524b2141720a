/*
 * Checks PersonalCamBackup, which keeps dated copies of a device's personal-position records in a
 * per-user folder, and the PositionsMissing comparison. Folder is resolved from a scoped DataHome
 * value or from HOME. FileName builds a copy's name from the serial and a time, and Write stores
 * bytes there, returning the path or an empty string with an error. MarkInstalling, CutShort and
 * Installed track whether the newest copy for a serial belongs to an unfinished installation.
 */
#include "cameras/PersonalCamBackup.h"
#include "database/RecordConversions.h"
#include "records/Pic32.h"

#include "DataHome.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PersonalCamBackup, FolderFollowsXdgDataHomeWhenAbsolute)
{
    QTemporaryDir dir;
    {
        // While this absolute DataHome is alive, Folder is simply its pelkorloader subfolder.
        const DataHome home(dir.path().toLocal8Bit());
        EXPECT_EQ(PersonalCamBackup::Folder(), dir.filePath(QStringLiteral("pelkorloader")));
    }
    // HOME is saved and put back at the end so the change does not leak into later tests in this
    // process.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    {
        // A relative data-home value is not used; Folder falls back to .local/share/pelkorloader
        // under the temporary HOME set above.
        const DataHome relative("relative/share");
        EXPECT_EQ(PersonalCamBackup::Folder(), dir.filePath(QStringLiteral(".local/share/pelkorloader")));
    }
    qputenv("HOME", savedHome);
}

TEST(PersonalCamBackup, NameCarriesSerialAndTime)
{
    // The serial becomes sixteen upper-case hex digits, so 0xABCDEF0123, which has ten digits,
    // gets six leading zeros; date and time follow as yyyyMMdd and HHmmss.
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
    // Two writes for one serial in quick succession must give two paths, and the second must not
    // overwrite the first file's bytes.
    const QString a = PersonalCamBackup::Write(42, first, error);
    const QString b = PersonalCamBackup::Write(42, second, error);
    ASSERT_FALSE(a.isEmpty()) << qPrintable(error);
    ASSERT_FALSE(b.isEmpty()) << qPrintable(error);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(dir.filePath(QStringLiteral("pelkorloader/egna-positioner-000000000000002A-"))));
    EXPECT_EQ(ReadAll(a), first);
    EXPECT_EQ(ReadAll(b), second);
}

TEST(PersonalCamBackup, CopiesAreOwnerOnlyInAnOwnerOnlyFolderAndNoLinkIsFollowed)
{
    constexpr QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QTemporaryDir dir;
    const DataHome home(dir.path().toLocal8Bit());
    // A folder left open to others by an earlier version or by hand.
    const QString folder = dir.filePath(QStringLiteral("pelkorloader"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
    // Someone who could write there planted a dangling link at the name the next copy would take.
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    // Built from the current time, so it matches the name Write takes unless the second ticks over
    // before the write.
    const QString name = PersonalCamBackup::FileName(7, QDateTime::currentDateTime());
    ASSERT_TRUE(QFile::link(target, QDir(folder).filePath(name)));

    QString error;
    const QString written = PersonalCamBackup::Write(7, QByteArray(330, '\x33'), error);
    ASSERT_FALSE(written.isEmpty()) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(target)) << "written through the link";
    EXPECT_EQ(QFileInfo(written).permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(ReadAll(written), QByteArray(330, '\x33'));
}

TEST(PersonalCamBackup, AnUnwritableFolderGivesAnErrorAndNoPath)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Folder then lies under a regular file, so no folder can be created there.
    const DataHome home(blocker.fileName().toLocal8Bit()); // a file where the folder should be
    QString error;
    EXPECT_TRUE(PersonalCamBackup::Write(1, QByteArray(330, '\0'), error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// A copy stays marked from the moment its positions are to be written until an installation of
// the device has been programmed to its end; only the newest copy counts.
TEST(PersonalCamBackup, TheNewestCopyIsCutShortWhileItsInstallationIsUnfinished)
{
    QTemporaryDir dir;
    const DataHome home(dir.path().toLocal8Bit());
    QString error;
    const QString older = PersonalCamBackup::Write(7, QByteArray(330, '\x01'), error);
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Backdating the older copy by an hour gives it a clearly earlier modification time than
        // the copy written next.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(PersonalCamBackup::MarkInstalling(older, error)) << qPrintable(error);
    // CutShort gives the path of the marked newest copy for that serial, or an empty string when
    // there is none.
    EXPECT_EQ(PersonalCamBackup::CutShort(7), older);
    EXPECT_EQ(PersonalCamBackup::CutShort(8), QString()) << "another device's copy";

    const QString newer = PersonalCamBackup::Write(7, QByteArray(330, '\x02'), error);
    EXPECT_EQ(PersonalCamBackup::CutShort(7), QString()) << "a newer copy, not marked, replaces it";
    ASSERT_TRUE(PersonalCamBackup::MarkInstalling(newer, error));
    EXPECT_EQ(PersonalCamBackup::CutShort(7), newer);
    // Installed clears the mark for serial 7 but removes no file.
    PersonalCamBackup::Installed(7);
    EXPECT_EQ(PersonalCamBackup::CutShort(7), QString());
    EXPECT_EQ(QDir(PersonalCamBackup::Folder()).entryList(QDir::Files).size(), 2) << "the copies themselves stay";
}

TEST(PersonalCamBackup, PositionsMissingAreTheActiveOnesNotHeldAtTheSamePlace)
{
    const auto at = [](float lat, float lon, uint8_t flags) {
        FileRecord r = KameraPosToFileRecord(KameraPos{lat, lon, 50, 0x21});
        r.Flags = flags;
        return r;
    };
    const std::vector<FileRecord> copy = {at(57.5f, 12.0f, 0x09), at(58.5f, 13.0f, 0x09), at(59.5f, 14.0f, 0x08)};
    FileRecord moved = at(58.5f, 13.0f, 0x09);
    // Only the longitude moves, by half a degree, so this held entry no longer sits at the copy's
    // second place.
    moved.Longitude = FloatToPic32(13.5f);
    const std::vector<FileRecord> held = {at(57.5f, 12.0f, 0x01), moved};

    // Held entries match by place even though their flags (0x01) differ from the copy's (0x09);
    // only the unmatched active second entry is returned.
    const std::vector<FileRecord> missing = PositionsMissing(copy, held);
    ASSERT_EQ(missing.size(), 1u) << "the inactive third one is not missed";
    EXPECT_FLOAT_EQ(Pic32ToFloat(missing[0].Latitude), 58.5f);
    EXPECT_TRUE(PositionsMissing(copy, {at(57.5f, 12.0f, 0x01), at(58.5f, 13.0f, 0x01)}).empty());
}
