#include "cameras/PersonalCamBackup.h"

#include "config/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString PersonalCamBackup::Folder()
{
    return ProgramDataFolder();
}

QString PersonalCamBackup::FileName(uint64_t serial, const QDateTime& when)
{
    const QString hex = QString::number(serial, 16).toUpper().rightJustified(16, QLatin1Char('0'));
    return QStringLiteral("egna-positioner-%1-%2.Vigilnav").arg(hex, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString PersonalCamBackup::Write(uint64_t serial, const QByteArray& records, QString& error)
{
    const QDir folder(Folder());
    if (!folder.mkpath(QStringLiteral("."))) {
        error = QStringLiteral("Kan inte skapa mappen %1").arg(folder.path());
        return {};
    }
    // Two updates within one second must not share a file: the second gets a running number.
    const QDateTime now = QDateTime::currentDateTime();
    QString path = folder.filePath(FileName(serial, now));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(FileName(serial, now).replace(QStringLiteral(".Vigilnav"),
                                                             QStringLiteral("-%1.Vigilnav").arg(n)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(records) != records.size() || !file.commit()) {
        error = QStringLiteral("Kan inte skriva %1: %2").arg(path, file.errorString());
        return {};
    }
    return path;
}
