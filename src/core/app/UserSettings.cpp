/*
 * Stores the settings in one INI file and keeps no state but its path: each accessor opens a new
 * QSettings on FPath, so readers see the last sync. Writers sync, check the status, then restrict
 * the file to its owner. The default-path constructor makes the private config folder and moves a
 * settings file from the home folder. Key helpers map a serial to fixed-width hex and keep notice
 * names inside one section.
 */
#include "app/UserSettings.h"

#include "common/Words.h"
#include "config/PrivateFiles.h"
#include "config/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <unistd.h>

#include <algorithm>

namespace {
const QString FileName = QStringLiteral("PelkorLoader.ini");
const QString PersonalCamsKey = QStringLiteral("Unit/PersonalCams");
const QString UnitIdKey = QStringLiteral("Unit/ID");

QString InstallationKey(uint64_t serial)
{
    // Sixteen hex digits, zero-padded, upper case: serial 0x1A2B gives
    // "Installation/0000000000001A2B".
    return QStringLiteral("Installation/") + QStringLiteral("%1").arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

// A notice name is the file name the server gives; a slash in it would open a sub-section, so it
// is kept inside the one "Message" section as written.
QString NoticeKey(const QString& name)
{
    QString key = name;
    // "news/a" becomes "Message/news|a"; a name that already holds '|' in the same place maps to
    // the same key.
    key.replace(QLatin1Char('/'), QLatin1Char('|'));
    return QStringLiteral("Message/") + key;
}

// What the old file is left holding once its settings have moved.
QByteArray MovedNote(const QString& to)
{
    return "; " + Words("UserSettings", QT_TRANSLATE_NOOP("UserSettings", "PelkorLoader har flyttat inställningarna härifrån till %1"))
                      .arg(to)
                      .toUtf8()
        + '\n';
}

// The settings name the device: the file is the user's alone, however it was last written.
bool KeepPrivate(const QString& path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

UserSettings::UserSettings(const QString& path)
    : FPath(path.isEmpty() ? DefaultPath() : path)
{
    // An explicit path is used as given: no folder is made and nothing is moved.
    if (!path.isEmpty())
        return;
    QString error;
    // The error is not acted on; a missing folder shows up as failed writes later.
    PrivateFiles::MakeOwnerOnlyFolder(ProgramConfigFolder(), error);
    MoveLegacyFile();
}

QString UserSettings::DefaultPath()
{
    return QDir(ProgramConfigFolder()).filePath(FileName);
}

QString UserSettings::LegacyPath()
{
    return QDir(HomeFolder()).filePath(FileName);
}

bool UserSettings::MoveLegacyFile()
{
    const QString from = LegacyPath();
    const QString to = DefaultPath();
    const QFileInfo old(from);
    // A link is not followed and a file of someone else's is not taken.
    if (!old.isFile() || old.isSymLink() || old.ownerId() != ::getuid() || QFileInfo::exists(to))
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray settings = source.readAll();
    source.close();
    // A home file holding only the note means an earlier move happened and the new file has since
    // gone; copying the note would pass it off as settings.
    if (settings == MovedNote(to))
        return false; // only the note of an earlier move
    QString error;
    // The copy is written before the old file is touched, so a failure here leaves the old file as
    // it was.
    if (!PrivateFiles::MakeOwnerOnlyFolder(ProgramConfigFolder(), error) || !PrivateFiles::Write(to, settings, error))
        return false;
    // QSaveFile replaces the old file only on commit, so it ends up whole or holding the note; if
    // that fails the settings sit in both places and false comes back.
    QSaveFile note(from);
    return note.open(QIODevice::WriteOnly) && note.write(MovedNote(to)) >= 0 && note.commit();
}

int UserSettings::ClampPersonalCams(int value)
{
    // -5 gives 0; a value above MaxPersonalCams gives MaxPersonalCams.
    return std::clamp(value, 0, MaxPersonalCams);
}

int UserSettings::PersonalCams() const
{
    return ClampPersonalCams(ReadInt(PersonalCamsKey, DefaultPersonalCams));
}

bool UserSettings::SetPersonalCams(int value)
{
    return Write(PersonalCamsKey, ClampPersonalCams(value));
}

UserSettings::WindowPos UserSettings::WindowPosition() const
{
    return {ReadOptionalInt(QStringLiteral("WindowPos/Top")), ReadOptionalInt(QStringLiteral("WindowPos/Left")),
            ReadOptionalInt(QStringLiteral("WindowPos/Height"))};
}

bool UserSettings::SetWindowPosition(int top, int left, int height)
{
    QSettings file(FPath, QSettings::IniFormat);
    file.setValue(QStringLiteral("WindowPos/Top"), top);
    file.setValue(QStringLiteral("WindowPos/Left"), left);
    file.setValue(QStringLiteral("WindowPos/Height"), height);
    file.sync();
    // Permissions are narrowed after every save, whatever mode the file had before.
    return file.status() == QSettings::NoError && KeepPrivate(FPath);
}

QString UserSettings::UnitId() const
{
    const QSettings file(FPath, QSettings::IniFormat);
    return file.value(UnitIdKey).toString();
}

bool UserSettings::SetUnitId(const QString& id)
{
    return Write(UnitIdKey, id);
}

bool UserSettings::BeginInstallation(uint64_t serial, const QDate& stamp)
{
    return Write(InstallationKey(serial), stamp.toString(Qt::ISODate));
}

bool UserSettings::FinishInstallation(uint64_t serial)
{
    QSettings file(FPath, QSettings::IniFormat);
    file.remove(InstallationKey(serial));
    file.sync();
    return file.status() == QSettings::NoError;
}

std::optional<QDate> UserSettings::UnfinishedInstallation(uint64_t serial) const
{
    const QSettings file(FPath, QSettings::IniFormat);
    // A missing or malformed value gives an invalid date and so no result.
    const QDate stamp = QDate::fromString(file.value(InstallationKey(serial)).toString(), Qt::ISODate);
    return stamp.isValid() ? std::optional<QDate>(stamp) : std::nullopt;
}

bool UserSettings::ShowNotice(const QString& name) const
{
    const QSettings file(FPath, QSettings::IniFormat);
    const QVariant value = file.value(NoticeKey(name));
    // An absent key means shown; DismissNotice stores 0, which reads back as false.
    return !value.isValid() || value.toBool();
}

bool UserSettings::DismissNotice(const QString& name)
{
    return Write(NoticeKey(name), 0);
}

std::optional<int> UserSettings::ReadOptionalInt(const QString& key) const
{
    const QSettings file(FPath, QSettings::IniFormat);
    bool ok = false;
    // A missing key or text that is no number leaves ok false, giving no value rather than 0.
    const int value = file.value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int UserSettings::ReadInt(const QString& key, int fallback) const
{
    return ReadOptionalInt(key).value_or(fallback);
}

// The single write path for one key: open, set, sync, check the status, then keep the file the
// owner's alone.
bool UserSettings::Write(const QString& key, const QVariant& value)
{
    QSettings file(FPath, QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    return file.status() == QSettings::NoError && KeepPrivate(FPath);
}
