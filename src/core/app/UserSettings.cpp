#include "app/UserSettings.h"

#include "config/UserFolders.h"

#include <QDir>
#include <QSettings>


namespace {
const QString FileName = QStringLiteral("PelkorLoader.ini");
const QString PersonalCamsKey = QStringLiteral("Unit/PersonalCams");
}

UserSettings::UserSettings(const QString& path)
    : FPath(path.isEmpty() ? DefaultPath() : path)
{
}

QString UserSettings::DefaultPath()
{
    return QDir(HomeFolder()).filePath(FileName);
}

int UserSettings::PersonalCams() const
{
    return ReadInt(PersonalCamsKey, DefaultPersonalCams);
}

bool UserSettings::SetPersonalCams(int value)
{
    return Write(PersonalCamsKey, value);
}

int UserSettings::ReadInt(const QString& key, int fallback) const
{
    const QSettings file(FPath, QSettings::IniFormat);
    bool ok = false;
    const int value = file.value(key).toInt(&ok);
    return ok ? value : fallback;
}

bool UserSettings::Write(const QString& key, const QVariant& value)
{
    QSettings file(FPath, QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    return file.status() == QSettings::NoError;
}
