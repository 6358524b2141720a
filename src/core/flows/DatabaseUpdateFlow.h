#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class Interaction;
enum class PersonalCamsExport;
class ReportSink;
class TVigilPelkor;
class UserSettings;
struct FileRecord;

// The database update as the user runs it: find the device, list the databases that suit it,
// deal with the personal positions stored in it, let the user choose, download and install.
// Every line goes to the log; every question goes through the interaction.
class DatabaseUpdateFlow {
public:
    DatabaseUpdateFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask, UserSettings& settings);

    // The database button's work: clear the log, attach, update, detach. True when it ended with
    // "Uppdatering slutförd". The device is detached on every path, also when an error escapes.
    // Stopped through the device's Cancelled, it ends with "Operationen avbruten av användaren"
    // and the position backup's path.
    bool Run();

    // The sequence on an open connection. Forced skips the once-a-day question (after a firmware
    // update).
    bool UpdateDatabase(bool Forced);

    // The copy of the personal positions to put back when the device's own cannot be read (a file
    // of position records the owner names); empty: the newest copy the program keeps for the
    // device is offered.
    QString PositionCopy;

    // Takes the place of the owner's review of the positions: given those read from the device,
    // once their copy is kept, it makes the list to install, or refuses (false) and says why. Set
    // by an import or removal the owner has already confirmed; the positions are then kept.
    std::function<bool(std::vector<FileRecord>& positions)> PositionChange;

    // The name the positions are uploaded under: serial as 16 hex digits, the date and time in
    // the locale's format with "-" between the date fields and blanks between the time fields.
    static QString UploadName(uint64_t serial, const QDateTime& when, const QLocale& locale = QLocale());
    // The copy of a device's memory kept before programming over positions that could not be
    // read: enhetens-minne-<serial as 16 hex digits>-<yyyyMMdd-HHmmss>.backup
    static QString MemoryCopyName(uint64_t serial, const QDateTime& when);

private:
    bool AskOnceADay();
    // Installs the downloaded database the user chose and counts its cameras by country.
    bool InstallDownloaded(uint64_t serial, int selected, bool includePersonalCams, const QString& description);
    bool HandlePersonalCams(uint64_t serial, bool& includePersonalCams);
    bool LacksPositionsOfCopy(const QString& copyPath) const;
    bool ChangePositions(bool& includePersonalCams);
    // A change was asked for, but the device's positions cannot be read as they were shown.
    bool RefuseChange();
    bool BackUpPersonalCams(uint64_t serial);
    bool SaveMemoryCopy(uint64_t serial);
    bool RenewVigilnavHeader(uint64_t serial);
    // Why the copy is offered: the device's positions could not be read, or the last installation
    // was cut short and they may be incomplete.
    enum class CopyOffer { Unreadable, CutShort };
    bool PutBackPositionCopy(uint64_t serial, bool& includePersonalCams, CopyOffer why = CopyOffer::Unreadable);
    bool ExportPersonalCams(uint64_t serial, PersonalCamsExport exportTo);
    bool UploadPersonalCams(uint64_t serial, const QByteArray& stream);

    TVigilPelkor& ab;
    ReportSink& Sink;
    Interaction& Ask;
    UserSettings& Settings;
    // The owner-only copy this run made of the positions or of the device's memory.
    QString BackupPath;
    // The program's copy holding the positions this run installs: marked while they are written.
    QString PositionsFrom;
};
