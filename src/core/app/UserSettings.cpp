#include "app/UserSettings.h"

#include "config/UserFolders.h"

#include <QDir>
#include <QSettings>

#include <algorithm>

namespace {
const QString FileName = QStringLiteral("PelkorLoader.ini");
const QString PersonalCamsKey = QStringLiteral("Unit/PersonalCams");
const QString UnitIdKey = QStringLiteral("Unit/ID");

QString InstallationKey(uint64_t serial)
{
    return QStringLiteral("Installation/") + QStringLiteral("%1").arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

// A notice name is the file name the server gives; a slash in it would open a sub-section, so it
// is kept inside the one "Message" section as written.
QString NoticeKey(const QString& name)
{
    QString key = name;
    key.replace(QLatin1Char('/'), QLatin1Char('|'));
    return QStringLiteral("Message/") + key;
}
} // namespace

UserSettings::UserSettings(const QString& path)
    : FPath(path.isEmpty() ? DefaultPath() : path)
{
}

QString UserSettings::DefaultPath()
{
    return QDir(HomeFolder()).filePath(FileName);
}

int UserSettings::ClampPersonalCams(int value)
{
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
    return file.status() == QSettings::NoError;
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
    const QDate stamp = QDate::fromString(file.value(InstallationKey(serial)).toString(), Qt::ISODate);
    return stamp.isValid() ? std::optional<QDate>(stamp) : std::nullopt;
}

bool UserSettings::ShowNotice(const QString& name) const
{
    const QSettings file(FPath, QSettings::IniFormat);
    const QVariant value = file.value(NoticeKey(name));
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
    const int value = file.value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int UserSettings::ReadInt(const QString& key, int fallback) const
{
    return ReadOptionalInt(key).value_or(fallback);
}

bool UserSettings::Write(const QString& key, const QVariant& value)
{
    QSettings file(FPath, QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    return file.status() == QSettings::NoError;
}
