#include "cameras/PersonalCamBackup.h"

#include "common/DeviceSerial.h"
#include "common/Geodesy.h"
#include "config/PrivateFiles.h"
#include "config/UserFolders.h"
#include "records/Pic32.h"
#include "records/PositionRecords.h"

#include <QFile>

#include <cstring>

QString PersonalCamBackup::Folder()
{
    return ProgramDataFolder();
}

namespace {

constexpr uint8_t ActiveFlag = 0x01;

bool Plausible(const FileRecord& record)
{
    try {
        return GoodLatLon(Pic32ToFloat(record.Latitude), Pic32ToFloat(record.Longitude));
    } catch (const Pic32Error&) {
        return false;
    }
}

} // namespace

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

QString PersonalCamBackup::Newest(uint64_t serial)
{
    return NewestFileIn(Folder(), QStringLiteral("egna-positioner-%1-*.Vigilnav").arg(DeviceSerial(serial).Hex()));
}

std::optional<std::vector<FileRecord>> PersonalCamBackup::Parse(const QByteArray& bytes, QString& error)
{
    if (bytes.isEmpty() || bytes.size() % qsizetype(sizeof(FileRecord)) != 0) {
        error = QStringLiteral("filen innehåller inga hela positionsposter");
        return std::nullopt;
    }
    std::vector<FileRecord> records(size_t(bytes.size()) / sizeof(FileRecord));
    std::memcpy(records.data(), bytes.constData(), size_t(bytes.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        if ((records[i].Flags & ActiveFlag) != 0 && !Plausible(records[i])) {
            error = QStringLiteral("position nr %1 i filen har ogiltiga koordinater").arg(i + 1);
            return std::nullopt;
        }
    }
    return records;
}

std::optional<std::vector<FileRecord>> PersonalCamBackup::Read(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    return Parse(file.readAll(), error);
}
