#include "flows/DatabaseUpdateFlow.h"

#include "flows/Declined.h"

#include "common/DeviceSerial.h"
#include "common/Translated.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"
#include "config/PrivateFiles.h"
#include "app/UserSettings.h"
#include "cameras/PersonalCamBackup.h"
#include "cameras/PersonalCams.h"
#include "device/VigilnavPelkor.h"
#include "flash/DeviceBackupRead.h"
#include "flows/DeviceFrame.h"
#include "net/FtpClient.h"
#include "net/NetErrors.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString Cancelled = QStringLiteral("Operationen avbruten av användaren");

// The locale's date format with every separator made "-", and its time format with blanks.
QString UploadDateTimeFormat(const QLocale& locale)
{
    static const QRegularExpression dateSeparators(QStringLiteral("[^A-Za-z']+"));
    static const QRegularExpression timeSeparators(QStringLiteral("[:.]+"));
    QString date = locale.dateFormat(QLocale::ShortFormat).replace(dateSeparators, QStringLiteral("-"));
    while (date.endsWith(QLatin1Char('-')))
        date.chop(1);
    // The long time format has the seconds; the time zone it may also name is left out.
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\bt+\\b"));
    const QString time =
        locale.timeFormat(QLocale::LongFormat).remove(timeZone).replace(timeSeparators, QStringLiteral(" ")).trimmed();
    return date + QLatin1Char(' ') + time;
}

} // namespace

DatabaseUpdateFlow::DatabaseUpdateFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask, UserSettings& settings)
    : ab(device)
    , Sink(log)
    , Ask(ask)
    , Settings(settings)
{
}

bool DatabaseUpdateFlow::Run()
{
    Sink.LogClear();
    BackupPath.clear();
    PositionsFrom.clear();
    return WithDeviceWritten(ab, Sink, DeviceFamilies{}, [this] {
        if (!UpdateDatabase(false) || !NotInterrupted(ab, QStringLiteral("Den nya databasen är installerad")))
            return false;
        Sink.Log(QStringLiteral("Uppdatering slutförd"));
        return true;
    });
}

bool DatabaseUpdateFlow::UpdateDatabase(bool Forced)
{
    if (!Forced && ab.IsPelkor && !AskOnceADay())
        return false;

    Sink.Log(QStringLiteral("Söker efter passande databas..."));
    const uint64_t serial = ab.GetSerial();
    if (!ab.DownloadDatabaseList(false, serial)) {
        Sink.Log(QStringLiteral("Fel vid hämtning av databas."));
        return false;
    }
    if (ab.NumDB == 0) {
        Sink.Log(QStringLiteral("Ingen passande databas funnen."));
        Ask.ShowMessage(QStringLiteral("Ingen passande databas tillgänglig. Detta kan bero på att du har en gammal firmware "
                                       "version, uppdatera firmware först, sedan gör du ett nytt försök att uppdatera databasen"),
                        MessageKind::Error);
        return false;
    }
    QStringList descriptions;
    for (int i = 0; i < ab.NumDB; ++i)
        descriptions << ab.DatabaseList[i].Description;
    if (ab.NumDB > 1) {
        Sink.Log(QStringLiteral("Antal passande databaser att välja bland: %1").arg(ab.NumDB));
        for (const QString& description : descriptions)
            Sink.Log(description);
    }

    bool includePersonalCams = false;
    if ((ab.IsCam && !HandlePersonalCams(serial, includePersonalCams)) || ab.StopRequested())
        return false;

    int selected = 0;
    if (ab.NumDB > 1) {
        const std::optional<int> choice = Ask.ChooseOne(ChoiceKind::Database, descriptions);
        if (!choice) {
            Sink.Log(Cancelled + QLatin1Char('.'));
            return false;
        }
        selected = *choice;
    }
    if (selected < 0 || selected >= ab.NumDB) {
        Sink.Log(QStringLiteral("Ingen databas vald, Operationen avbruten."));
        return false;
    }
    if (!ab.DownloadDatabase(selected, serial)) {
        if (ab.StopRequested())
            return false;
        if (!ab.ErrorString.isEmpty())
            Sink.Log(ab.ErrorString);
        Sink.Log(QStringLiteral("Misslyckades att ladda hem önskad databas"));
        return false;
    }
    const bool installed = InstallDownloaded(serial, selected, includePersonalCams, descriptions[selected]);
    // Written and counted, the image is needed no more; the device object lives as long as the
    // window and would otherwise keep its 16 MiB until the next update.
    ab.DatabaseList[selected].ReleaseImage();
    return installed;
}

bool DatabaseUpdateFlow::InstallDownloaded(uint64_t serial, int selected, bool includePersonalCams,
                                           const QString& description)
{
    const int reserve = Settings.PersonalCams();
    if (ab.Identity.IsPelkor && reserve > 0)
        Sink.Log(QStringLiteral("Reserverar minne för att spara egna positioner: %1").arg(reserve));
    Sink.Log(QStringLiteral("Vald databas: ") + description);
    // Cut short, the installation may leave fewer positions in the device than it was given; the
    // mark on their copy makes the next update offer it back.
    QString error;
    if (includePersonalCams && !PositionsFrom.isEmpty() && !PersonalCamBackup::MarkInstalling(PositionsFrom, error)) {
        Sink.Log(QCoreApplication::translate("DatabaseUpdateFlow", "Kunde inte märka kopian av egna positioner, "
                                                                   "operationen avbruten: ")
                 + error);
        return false;
    }
    // The device takes today's stamp before the first block is written; until the last one is,
    // the program keeps its own note that this installation has not finished.
    Settings.BeginInstallation(serial, ab.Today());
    if (!ab.InstallDatabase(selected, includePersonalCams, static_cast<uint16_t>(reserve))) {
        // A write stopped by a cancellation leaves no message of its own.
        if (!ab.ErrorString.isEmpty())
            Sink.Log(ab.ErrorString);
        Sink.Log(QStringLiteral("Databasuppdatering misslyckades."));
        return false;
    }
    Settings.FinishInstallation(serial);
    PersonalCamBackup::Installed(serial);
    if (!ab.Identity.IsCam)
        return true;
    if (!ab.DatabaseInfo(selected)) {
        Sink.Log(QStringLiteral("Fel vid utläsning av databas-info."));
        return false;
    }
    return true;
}

bool DatabaseUpdateFlow::AskOnceADay()
{
    if (!ab.LoadPelkorEE(true)) {
        Sink.Log(QStringLiteral("Fel vid utläsning av Pelkor's eeprom."));
        return false;
    }
    const QDate installed(ab.PelkorEE.DB_Year + 2000, ab.PelkorEE.DB_Month, ab.PelkorEE.DB_Day);
    if (installed != ab.Today())
        return true;
    // Today's stamp of an installation that never finished is no database worth keeping.
    if (Settings.UnfinishedInstallation(ab.GetSerial()) == installed) {
        Sink.Log(QCoreApplication::translate("DatabaseUpdateFlow",
                                             "Dagens tidigare databasinstallation avbröts innan den blev klar"));
        return true;
    }
    if (Ask.AskYesNo(QStringLiteral("Databasen har redan programmerats en gång idag, om du programmerar igen så ersätts "
                                    "tidigare databas, vill du fortsätta?"),
                     MessageKind::Warning, false))
        return true;
    LogDeclined(Sink, Ask, Cancelled);
    return false;
}

bool DatabaseUpdateFlow::HandlePersonalCams(uint64_t serial, bool& includePersonalCams)
{
    if (!ab.GetPersonalCams(0, nullptr, nullptr)) {
        if (ab.StopRequested())
            return false;
        // A device that has gone says nothing about its database: no question about replacing it.
        if (!ab.Port->PortOpen) {
            Sink.Log(ab.ErrorString);
            Sink.Log(QStringLiteral("Fel vid utläsning av egna kamerapositioner"));
            return false;
        }
        Sink.Log(QStringLiteral("Fel vid utläsning av egna kamerapositioner"));
        if (PositionChange)
            return RefuseChange();
        if (ab.VigilnavMemoryTypeUnknown)
            Sink.Log(UnknownMemoryTypeLine());
        if (ab.DamagedCamRecord > 0)
            Sink.Log(DamagedDatabaseLine(ab));
        if (!Ask.AskYesNo(QStringLiteral("Befintlig databas är troligen skadad, vill du försöka ersätta den med en ny?"),
                          MessageKind::Warning, false)) {
            LogDeclined(Sink, Ask, QStringLiteral("Operationen avbruten"));
            return false;
        }
        const bool copied = ab.VigilnavMemoryTypeUnknown ? RenewVigilnavHeader(serial) : SaveMemoryCopy(serial);
        return copied && PutBackPositionCopy(serial, includePersonalCams);
    }
    // Positions the settings memory counts but the flash does not hold (an installation cut short
    // between the two) are lost unless a copy of them is put back; it replaces what was read. The
    // same when the last installation was cut short while it wrote the positions of a copy.
    const bool cutShort = PositionCopy.isEmpty() && LacksPositionsOfCopy(PersonalCamBackup::CutShort(serial));
    const int32_t unreadable = ab.Catalogues.NumBadPC;
    if (unreadable > 0 || cutShort) {
        if (unreadable > 0)
            Sink.Log(QStringLiteral("Egna positioner som inte kunde läsas: %1").arg(unreadable));
        else
            Sink.Log(QCoreApplication::translate("DatabaseUpdateFlow", "Den förra installationen av databasen avbröts "
                                                                       "innan den var klar"));
        if (PositionChange)
            return RefuseChange();
        if (!PutBackPositionCopy(serial, includePersonalCams, unreadable > 0 ? CopyOffer::Unreadable : CopyOffer::CutShort))
            return false;
        if (includePersonalCams)
            return true;
    } else if (!PositionCopy.isEmpty()) {
        Sink.Log(QStringLiteral("Enhetens egna positioner kunde läsas; kopian i %1 behövs inte").arg(PositionCopy));
    }
    if (ab.NumPC > 0) {
        Sink.Log(QStringLiteral("Antal befintliga egna positioner: %1").arg(ab.NumPC));
        // Stopped here, the positions are kept in the copy just made and nothing more is asked.
        if (!BackUpPersonalCams(serial) || ab.StopRequested())
            return false;
    }
    if (PositionChange)
        return ChangePositions(includePersonalCams);
    if (ab.NumPC == 0)
        return true;

    const int reserve = Settings.PersonalCams();
    PersonalCamsDialogSetup setup;
    setup.offerReserve = ab.IsPelkor;
    setup.reserve = ab.IsPelkor ? reserve : 0;
    const PersonalCamsDialogResult answer = Ask.ReviewPersonalCams(ab, setup);
    if (!answer.accepted) {
        Sink.Log(Cancelled);
        return false;
    }
    // The field is only offered for Pelkor units; a hidden field must not clear the count kept
    // for them.
    if (setup.offerReserve && answer.reserve != reserve)
        Settings.SetPersonalCams(answer.reserve);
    includePersonalCams = answer.keep == PersonalCamsKeep::Keep;
    return ExportPersonalCams(serial, answer.exportTo);
}

// Whether a copy holds an active position the device's positions, as just read, do not.
bool DatabaseUpdateFlow::LacksPositionsOfCopy(const QString& copyPath) const
{
    if (copyPath.isEmpty())
        return false;
    QString error;
    const std::optional<std::vector<FileRecord>> copy = PersonalCamBackup::Read(copyPath, error);
    return copy && !PositionsMissing(*copy, ab.Catalogues.PersonalCamList).empty();
}

bool DatabaseUpdateFlow::ChangePositions(bool& includePersonalCams)
{
    DeviceCatalogues& lists = ab.Catalogues;
    if (!PositionChange(lists.PersonalCamList))
        return false;
    lists.NumPC = static_cast<int32_t>(lists.PersonalCamList.size());
    lists.PersonalCamListUsed = lists.NumPC > 0;
    includePersonalCams = true;
    return true;
}

bool DatabaseUpdateFlow::RefuseChange()
{
    Sink.Log(Translated("DatabaseUpdateFlow", QT_TRANSLATE_NOOP("DatabaseUpdateFlow",
                                                                "Positionerna ändras inte: kör först en databasuppdatering, som kan "
                                                                "lägga tillbaka en kopia av enhetens egna positioner")));
    return false;
}

bool DatabaseUpdateFlow::BackUpPersonalCams(uint64_t serial)
{
    QString error;
    const QString path = PersonalCamBackup::Write(serial, PersonalCamRecords(ab.PersonalCamList, false), error);
    if (path.isEmpty()) {
        Sink.Log(QStringLiteral("Kunde inte säkerhetskopiera egna positioner, operationen avbruten: ") + error);
        return false;
    }
    BackupPath = path;
    PositionsFrom = path;
    Sink.Log(QStringLiteral("Egna positioner säkerhetskopierade till: ") + path);
    ab.Notes.OwnerFiles << QStringLiteral("Egna positioner finns säkerhetskopierade i: ") + path;
    return true;
}

// Positions that could not be read were never backed up either: before anything is programmed
// over them, the device's used flash and settings memory are kept exactly as they are, and
// without that copy nothing is programmed. A drive log the owner keeps behind a PIN stays out of
// it: the update never writes the log area, and no PIN was asked for.
bool DatabaseUpdateFlow::SaveMemoryCopy(uint64_t serial)
{
    Sink.Log(QStringLiteral("Sparar en kopia av enhetens minne..."));
    const bool logBehindPin = ab.IsPelkor && ab.PelkorEE.flags8.Get(FLAGS8_TYPE::LogNeedsPin);
    DeviceBackup taken;
    QString error;
    QString path;
    if (ReadDeviceBackup(ab, taken, !logBehindPin))
        path = PrivateFiles::WriteNew(PersonalCamBackup::Folder(), MemoryCopyName(serial, QDateTime::currentDateTime()),
                                      EncodeDeviceBackup(taken), error);
    else if (ab.StopRequested())
        return false;
    else
        error = ab.ErrorString;
    if (path.isEmpty()) {
        Sink.Log(QStringLiteral("Kunde inte spara en kopia av enhetens minne, operationen avbruten: ") + error);
        return false;
    }
    BackupPath = path;
    if (logBehindPin)
        Sink.Log(taken.FlashRanges.empty() ? QStringLiteral("Körjournalen är skyddad med pinkod och flashkartan kan inte läsas: "
                                                            "kopian innehåller bara inställningsminnet")
                                           : QStringLiteral("Körjournalen är skyddad med pinkod och lämnas utanför kopian"));
    Sink.Log(QStringLiteral("Kopia av enhetens minne sparad i: ") + path);
    ab.Notes.OwnerFiles << QStringLiteral("Kopia av enhetens minne finns i: ") + path;
    return true;
}

// The device's positions could not be read, but a copy of them may exist: the file the owner
// named, or the newest copy the program keeps for the device. Put back, they are installed as
// kept positions.
bool DatabaseUpdateFlow::PutBackPositionCopy(uint64_t serial, bool& includePersonalCams, CopyOffer why)
{
    const bool named = !PositionCopy.isEmpty();
    const QString path = named ? PositionCopy : PersonalCamBackup::Newest(serial);
    if (path.isEmpty())
        return true;
    QString error;
    const std::optional<std::vector<FileRecord>> copy = PersonalCamBackup::Read(path, error);
    if (!copy) {
        Sink.Log(QStringLiteral("Kopian av egna positioner i %1 kan inte användas: %2").arg(path, error));
        // A file the owner named is what the owner wants on the device: without it nothing goes on.
        return !named;
    }
    const QString saved = QLocale().toString(QFileInfo(path).lastModified(), QLocale::ShortFormat);
    const QString question = why == CopyOffer::Unreadable
        ? QStringLiteral("Enhetens egna positioner kunde inte läsas, men programmet har en kopia av dem "
                         "(%1 st, sparad %2):\n%3\nVill du lägga tillbaka dem i enheten?")
        : QCoreApplication::translate("DatabaseUpdateFlow",
                                      "Den förra installationen av databasen avbröts innan den var klar, så enheten kan sakna "
                                      "några av sina egna positioner. Programmet har en kopia av dem (%1 st, sparad "
                                      "%2):\n%3\nVill du lägga tillbaka dem i enheten?");
    if (!named && !Ask.AskYesNo(question.arg(copy->size()).arg(saved, path), MessageKind::Warning, true))
        return true;
    ab.PersonalCamList = *copy;
    ab.NumPC = int32_t(copy->size());
    ab.PersonalCamListUsed = true;
    includePersonalCams = true;
    if (!named)
        PositionsFrom = path;
    Sink.Log(QStringLiteral("Egna positioner som läggs tillbaka: %1 st från %2").arg(copy->size()).arg(path));
    ab.Notes.OwnerFiles << QStringLiteral("Egna positioner finns säkerhetskopierade i: ") + path;
    return true;
}

// The owner has agreed to replace what the device holds: the header is written afresh with the
// memory type found, after the copy of the memory where its size is known. An old unit whose
// header named no memory type has no known size until it is attached again with the new one.
bool DatabaseUpdateFlow::RenewVigilnavHeader(uint64_t serial)
{
    if (ab.flashsize != 0 && !SaveMemoryCopy(serial))
        return false;
    if (!ab.ResetVigilnavHeader()) {
        Sink.Log(ab.ErrorString);
        Sink.Log(QStringLiteral("Databasuppdatering misslyckades."));
        return false;
    }
    if (ab.flashsize == 0) {
        Sink.Log(QStringLiteral("Enhetens minnestyp är nu bestämd, starta uppdateringen igen."));
        return false;
    }
    return true;
}

QString DatabaseUpdateFlow::MemoryCopyName(uint64_t serial, const QDateTime& when)
{
    const QString hex = DeviceSerial(serial).Hex();
    return QStringLiteral("enhetens-minne-%1-%2.backup").arg(hex, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

bool DatabaseUpdateFlow::ExportPersonalCams(uint64_t serial, PersonalCamsExport exportTo)
{
    QByteArray stream;
    if (!ab.PersonalCamToStream(stream))
        return true;
    if (exportTo == PersonalCamsExport::SaveToFile) {
        // Named as the automatic copy is, so the owner can tell the files apart later.
        const QString path = Ask.ChooseSaveFile(QStringLiteral("Vigilnav"), QStringLiteral("Vigilnav"),
                                                PersonalCamBackup::FileName(serial, QDateTime::currentDateTime()));
        if (path.isEmpty())
            return true;
        // The user counts on this copy (perhaps before dropping the positions): a failed write
        // stops the update before anything reaches the device.
        QString error;
        if (!PrivateFiles::Write(path, stream, error)) {
            Sink.Log(QStringLiteral("Kunde inte spara egna positioner: ") + error);
            return false;
        }
        Sink.Log(QStringLiteral("Egna positioner sparade i: ") + path);
        return true;
    }
    if (exportTo == PersonalCamsExport::Upload)
        return UploadPersonalCams(serial, stream);
    return true;
}

bool DatabaseUpdateFlow::UploadPersonalCams(uint64_t serial, const QByteArray& stream)
{
    const QString name = UploadName(serial, QDateTime::currentDateTime());
    Sink.Log(QStringLiteral("Ansluter till Solvarp AB..."));
    if (!ab.ConnectQuibbel()) {
        // The update goes on, but the owner must know the positions did not reach the vendor,
        // above all when they are about to be removed from the device, and support why.
        Sink.Log(QStringLiteral("Kunde inte ansluta till Solvarp, positionerna skickades inte. De finns kvar i: ") + BackupPath);
        Sink.Log(ab.ftp != nullptr && !ab.ftp->LastError.isEmpty() ? ab.ftp->LastError
                                                                   : QStringLiteral("Ingen FTP-förbindelse är inrättad"));
        return true;
    }
    Sink.Log(QStringLiteral("Laddar upp: ") + name);
    try {
        ab.ftp->Put(stream, name);
    } catch (const ENetError& e) {
        ab.ftp->Disconnect();
        Sink.Log(QStringLiteral("Misslyckades att ladda upp filen till Solvarp"));
        Sink.Log(QString::fromStdString(e.what()));
        return false;
    }
    Sink.Log(QStringLiteral("Uppladdning slutförd."));
    ab.ftp->Disconnect();
    return true;
}

QString DatabaseUpdateFlow::UploadName(uint64_t serial, const QDateTime& when, const QLocale& locale)
{
    const QString hex = DeviceSerial(serial).Hex();
    return hex + QLatin1Char(' ') + locale.toString(when, UploadDateTimeFormat(locale)) + QStringLiteral(" PelkorLoader.Vigilnav");
}
