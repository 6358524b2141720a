/*
 * Names, finds and writes the saved copies of a device's flash start in the program's data folder.
 * Each copy is a full device backup file, written once under a name built from the serial and the
 * time taken.
 */
#include "firmware/SavedFlashStart.h"

#include "common/DeviceSerial.h"
#include "config/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

QString SavedFlashStart::FileName(uint64_t serial, const QDateTime& when)
{
    const QString hex = DeviceSerial(serial).Hex();
    // The time is formatted in the time spec of when; BackupHeader supplies UTC.
    return QStringLiteral("flashstart-%1-%2.pelkorbackup").arg(hex, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString SavedFlashStart::Newest(uint64_t serial)
{
    // Matches every saved flash start of this serial; NewestFileIn picks among them.
    return NewestFileIn(ProgramDataFolder(), QStringLiteral("flashstart-%1-*.pelkorbackup").arg(DeviceSerial(serial).Hex()));
}

QString SavedFlashStart::Write(const DeviceBackup& backup, QString& error)
{
    const QString folderPath = ProgramDataFolder();
    // Checked before mkpath, so permissions are tightened only on a folder this call created.
    const bool existed = QFileInfo::exists(folderPath);
    if (!QDir().mkpath(folderPath)) {
        error = QStringLiteral("Kan inte skapa mappen %1").arg(folderPath);
        return {};
    }
    if (!existed)
        QFile::setPermissions(folderPath, OwnerOnly | QFileDevice::ExeOwner);
    const QDir folder(folderPath);
    const QString base = FileName(backup.Serial, backup.Taken);
    QString path = folder.filePath(base);
    // Two copies within the same second get "-2", "-3" and so on before the extension.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QString(base).replace(QStringLiteral(".pelkorbackup"), QStringLiteral("-%1.pelkorbackup").arg(n)));

    // Created owner-only from the first byte on: the file holds the device's serial and settings.
    QFile file(path);
    const QByteArray data = EncodeDeviceBackup(backup);
    // NewOnly refuses a file that appeared meanwhile, and fsync puts the bytes on disk before the
    // path is handed back. On any failure the partial file is removed and empty is returned.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly) || file.write(data) != data.size() || !file.flush()
        || ::fsync(file.handle()) != 0) {
        error = QStringLiteral("Kan inte skriva %1: %2").arg(path, file.errorString());
        file.close();
        QFile::remove(path);
        return {};
    }
    file.close();
    return path;
}
