#include "cameras/PersonalCamBackup.h"

#include "common/DeviceSerial.h"
#include "config/PrivateFiles.h"
#include "config/UserFolders.h"

QString PersonalCamBackup::Folder()
{
    return ProgramDataFolder();
}

QString PersonalCamBackup::FileName(uint64_t serial, const QDateTime& when)
{
    const QString hex = DeviceSerial(serial).Hex();
    return QStringLiteral("egna-positioner-%1-%2.Vigilnav").arg(hex, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString PersonalCamBackup::Write(uint64_t serial, const QByteArray& records, QString& error)
{
    // Two updates within one second must not share a file: the second gets a running number.
    return PrivateFiles::WriteNew(Folder(), FileName(serial, QDateTime::currentDateTime()), records, error);
}
