#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct FileRecord;

// A copy of the personal positions read from a device, kept in the user's data folder before an
// installation may overwrite them, so a failed or interrupted update never loses them. The file
// holds the positions as 330-byte records, the same form the program saves and uploads.
struct PersonalCamBackup {
    // The program's owner-only data folder: $XDG_DATA_HOME/pelkorloader, or
    // ~/.local/share/pelkorloader when XDG_DATA_HOME is unset or not an absolute path.
    static QString Folder();

    // The file name for a device serial at a moment: egna-positioner-<16 hex digits>-<date-time>.Vigilnav
    static QString FileName(uint64_t serial, const QDateTime& when);

    // Writes records to a new owner-only file in Folder() (created owner-only when missing); never
    // replaces an earlier backup. Returns the path written, or empty with error set.
    static QString Write(uint64_t serial, const QByteArray& records, QString& error);

    // The newest copy kept for a device serial; empty when there is none.
    static QString Newest(uint64_t serial);

    // An installation about to write the positions of a copy marks it; one that was programmed to
    // its end unmarks every copy of the device. The newest copy still marked belongs to an
    // installation that was cut short, and the positions the device shows now may lack some of it.
    static bool MarkInstalling(const QString& path, QString& error);
    static void Installed(uint64_t serial);
    // The newest copy of a device when it is marked; empty otherwise.
    static QString CutShort(uint64_t serial);

    // The positions of a copy as read back: a backup of the program's or a file the owner saved
    // at an update. Nothing, with error set in Swedish, when it holds no whole records or an
    // active position that is not plausible.
    static std::optional<std::vector<FileRecord>> Parse(const QByteArray& bytes, QString& error);
    static std::optional<std::vector<FileRecord>> Read(const QString& path, QString& error);
};

// The active positions of copy that are not in held, told by their coordinates.
std::vector<FileRecord> PositionsMissing(const std::vector<FileRecord>& copy, const std::vector<FileRecord>& held);
