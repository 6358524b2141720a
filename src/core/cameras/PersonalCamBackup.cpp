/*
 * Keeps timestamped copies of a device's personal positions in the program's data folder and reads
 * them back. Before writing, an installation marks a copy with an empty file of the same name in
 * an "installeras" folder beside it. Installed clears every mark of the device once programming
 * finishes, so CutShort can tell when the newest copy belongs to an interrupted installation.
 * Parse checks a copy's records, and PositionsMissing finds the active positions of a copy that
 * the device no longer holds.
 */
#include "cameras/PersonalCamBackup.h"

#include "common/DeviceSerial.h"
#include "common/Geodesy.h"
#include "config/PrivateFiles.h"
#include "config/UserFolders.h"
#include "records/Pic32.h"
#include "records/PositionRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

QString PersonalCamBackup::Folder()
{
    return ProgramDataFolder();
}

namespace {


bool Plausible(const FileRecord& record)
{
    const std::optional<float> lat = ReadPic32(record.Latitude);
    const std::optional<float> lon = ReadPic32(record.Longitude);
    return lat && lon && GoodLatLon(*lat, *lon);
}

// A copy's mark: an empty file of the copy's name in a folder beside it, so the copy stays
// exactly what was read and the copies' folder holds copies only.
QString InstallingFolder(const QString& copy)
{
    return QFileInfo(copy).dir().filePath(QStringLiteral("installeras"));
}

QString InstallingMark(const QString& copy)
{
    return InstallingFolder(copy) + QLatin1Char('/') + QFileInfo(copy).fileName();
}

} // namespace

QString PersonalCamBackup::FileName(uint64_t serial, const QDateTime& when)
{
    const QString hex = DeviceSerial(serial).Hex();
    // The hex serial keeps the copies of different devices apart, and the date-time format makes
    // file names sort in time order.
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

bool PersonalCamBackup::MarkInstalling(const QString& path, QString& error)
{
    // The mark is written only once its folder exists; either failure returns false with error
    // set.
    return PrivateFiles::MakeOwnerOnlyFolder(InstallingFolder(path), error)
        && PrivateFiles::Write(InstallingMark(path), QByteArray(), error);
}

void PersonalCamBackup::Installed(uint64_t serial)
{
    const QDir folder(Folder());
    const QString pattern = QStringLiteral("egna-positioner-%1-*.Vigilnav").arg(DeviceSerial(serial).Hex());
    // Removes the mark of each copy of the serial; removing a mark that does not exist has no
    // effect.
    for (const QString& copy : folder.entryList({pattern}, QDir::Files))
        QFile::remove(InstallingMark(folder.filePath(copy)));
}

QString PersonalCamBackup::CutShort(uint64_t serial)
{
    const QString newest = Newest(serial);
    // Only the newest copy is checked, so a marked older copy followed by an unmarked newer one
    // gives empty.
    return !newest.isEmpty() && QFile::exists(InstallingMark(newest)) ? newest : QString();
}

std::optional<std::vector<FileRecord>> PersonalCamBackup::Parse(const QByteArray& bytes, QString& error)
{
    if (bytes.isEmpty() || bytes.size() % qsizetype(sizeof(FileRecord)) != 0) {
        error = QStringLiteral("filen innehåller inga hela positionsposter");
        return std::nullopt;
    }
    std::vector<FileRecord> records(size_t(bytes.size()) / sizeof(FileRecord));
    // The size divides exactly into records here, so the whole buffer fills the vector.
    std::memcpy(records.data(), bytes.constData(), size_t(bytes.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        // Inactive records are kept without checking their coordinates, and the error message
        // numbers positions from 1.
        if ((records[i].Flags & FileRecordActive) != 0 && !Plausible(records[i])) {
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

std::vector<FileRecord> PositionsMissing(const std::vector<FileRecord>& copy, const std::vector<FileRecord>& held)
{
    // Only identical coordinate bytes count as the same place.
    const auto samePlace = [](const FileRecord& a, const FileRecord& b) {
        return std::memcmp(&a.Latitude, &b.Latitude, sizeof a.Latitude) == 0
            && std::memcmp(&a.Longitude, &b.Longitude, sizeof a.Longitude) == 0;
    };
    std::vector<FileRecord> missing;
    // Each wanted record is checked against all of held, so an active position listed twice in
    // copy is returned twice; held records count whatever their flags.
    for (const FileRecord& wanted : copy)
        if ((wanted.Flags & FileRecordActive) != 0
            && std::none_of(held.begin(), held.end(), [&](const FileRecord& r) { return samePlace(r, wanted); }))
            missing.push_back(wanted);
    return missing;
}
