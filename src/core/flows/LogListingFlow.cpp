/*
 * Lists the attached device's drive log and erases it on request. Run resets the member listing
 * and reads the log inside WithAttachedDevice through ReadLog, which checks for a logger and,
 * where the flag asks for it, a PIN. It also records the serial and downloads the log. After
 * detaching, Run judges the count and copies the device's buffers into listing. It merges them
 * into the local archive when the serial is known and the archive is ready, groups and names the
 * places, then opens the log window unless cancelled. DeleteDriveLog is a separate flow that
 * erases the device's log after a yes.
 */
#include "flows/LogListingFlow.h"

#include "common/DeviceSerial.h"
#include "common/Translated.h"
#include "flows/Declined.h"

#include "device/VigilnavPelkor.h"
#include "drivelog/DriveLogArchive.h"
#include "flows/DeviceFrame.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"
#include "server/ClientClassesUnit1.h"

#include <exception>

namespace {

// Both families, but not the oldest Vigilnav kind, which keeps no drive log.
const DeviceFamilies LogDevices{true, true, false, true};

// A DownloadLogger result Run treats like 0, as an empty memory; other negative results are logged
// as error codes.
constexpr int32_t EmptyLog = -3;

// Rethrows the captured exception to reach its message; anything not derived from std::exception
// gets a fixed text.
QString Reason(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("okänt fel");
    }
}

} // namespace

LogListingFlow::LogListingFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask)
    : ab(device)
    , Sink(log)
    , Ask(ask)
{
}

// True even when DownloadLogger reports an error: result carries the outcome to Run, which judges
// it after the device is detached.
bool LogListingFlow::ReadLog(int32_t& result)
{
    if (!ab.IsLogger) {
        Sink.Log(QStringLiteral(
            "Din enhet saknar körjournal, kontakta Solvarp AB om du vill uppgradera din Pelkor till körjournal"));
        return false;
    }
    if (ab.IsPelkor && ab.PelkorEE.flags8.Get(FLAGS8_TYPE::LogNeedsPin) && !Ask.VerifyPin(ab.PelkorEE.pin)) {
        Sink.Log(QStringLiteral("Korrekt pinkod är ej angiven"));
        return false;
    }
    const DeviceSerial serial(ab.GetSerial());
    // An unknown serial leaves listing.Serial empty, which later keeps the log out of the archive.
    if (serial.IsKnown())
        listing.Serial = serial.Hex();
    result = ab.DownloadLogger(false);
    // A read cut short by a cancellation is no result; the device frame ends the run.
    return !ab.StopRequested();
}

bool LogListingFlow::Run()
{
    // Reset so that nothing from an earlier listing leaks into this one.
    listing = LogListing{};
    Sink.LogClear();
    int32_t result = 0;
    if (!WithAttachedDevice(ab, Sink, LogDevices, [&] { return ReadLog(result); }))
        return false;

    if (result == 0 || result == EmptyLog) {
        Sink.Log(QStringLiteral("Körjournalminnet är tomt"));
        return false;
    }
    if (result < 0) {
        Sink.Log(QStringLiteral("Fel vid läsning av körjournal, kod: %1").arg(result));
        return false;
    }
    // A positive result is the count of logged trips.
    Sink.Log(QStringLiteral("Antal loggade resor: %1").arg(result));

    listing.IsPelkor = ab.Identity.IsPelkor;
    listing.MapServer = ab.WebServer;
    listing.MapCaFile = ab.Installation.CaFile;
    listing.Trips = ab.DriveLog.LogData;
    // Only the first lb_size records of lb hold this read.
    listing.Records.assign(ab.DriveLog.lb.begin(), ab.DriveLog.lb.begin() + ab.DriveLog.lb_size);
    LocalStore store;
    DriveLogArchive archive(store);
    QString error;
    // When archiving is not possible the log says why, naming the unreadable serial before any
    // archive error.
    const bool archived = !listing.Serial.isEmpty() && archive.Ready(error);
    if (archived)
        KeepInArchive(archive);
    else
        Sink.Log(Translated("LogListingFlow", QT_TRANSLATE_NOOP("LogListingFlow", "Körjournalen sparas inte i arkivet: %1"))
                     .arg(listing.Serial.isEmpty()
                              ? Translated("LogListingFlow", QT_TRANSLATE_NOOP("LogListingFlow", "enhetens serienummer kunde inte läsas"))
                              : error));
    GroupPlaces(listing);
    Sink.Log(QStringLiteral("%1 unika platser funna").arg(listing.NumPlaces()));
    // Without a ready archive every place is asked of the server.
    NamePlaces(archived ? &archive : nullptr);
    // A window closing meanwhile, or an interrupt, has cancelled the work: no window opens and
    // nothing is saved on its way out.
    if (ab.Cancelled)
        return EndInterrupted(ab, Sink);
    Ask.ShowLogWindow(listing);
    // Cleared only after ShowLogWindow returns.
    ab.LogData.clear();
    Sink.Log(QStringLiteral("Operation slutförd"));
    return true;
}

// A Pelkor merges its first lb_size raw records, a Vigilnav its trips. On success, the trips the
// archive returns for the serial replace those read from the device; on any failure the listing
// keeps the device's trips.
void LogListingFlow::KeepInArchive(DriveLogArchive& archive)
{
    // One transaction: a listing cut short leaves the archive as it was.
    const auto stop = [this] { return ab.StopRequested(); };
    ArchiveMerge merged;
    QString error;
    const std::vector<LogBook>& records = ab.DriveLog.lb;
    const bool kept = ab.Identity.IsPelkor
                          ? archive.MergePelkor(listing.Serial, std::span(records).first(ab.DriveLog.lb_size), merged, error, stop)
                          : archive.MergeVigilnav(listing.Serial, ab.DriveLog.LogData, merged, error, stop);
    std::vector<ArchivedTrip> trips;
    if (!kept || !archive.Trips(trips, error, listing.Serial)) {
        Sink.Log(Translated("LogListingFlow", QT_TRANSLATE_NOOP("LogListingFlow", "Körjournalen sparas inte i arkivet: %1"))
                     .arg(error));
        return;
    }
    Sink.Log(Translated("LogListingFlow", QT_TRANSLATE_NOOP("LogListingFlow", "Arkivet: %1 nya poster, %2 resor sparade"))
                 .arg(merged.AddedRecords)
                 .arg(trips.size()));
    listing.Trips.clear();
    for (const ArchivedTrip& trip : trips)
        listing.Trips.push_back(trip.Trip);
    listing.Archived = std::move(trips);
}

void LogListingFlow::NamePlaces(DriveLogArchive* archive)
{
    // Places the server named at an earlier listing keep their name; only new ones are asked.
    QString error;
    // A failed lookup is logged, and naming goes on with the server.
    if (archive != nullptr && !archive->NameKnownPlaces(listing.PlaceListArray, error))
        Sink.Log(error);
    // unnamed and answers stay parallel: each answer starts as the place's query and is
    // overwritten by the server's reply.
    std::vector<size_t> unnamed;
    QStringList answers;
    for (size_t i = 0; i < listing.PlaceListArray.size(); ++i)
        if (listing.PlaceListArray[i].Name.isEmpty()) {
            unnamed.push_back(i);
            answers << PlaceQuery(listing.PlaceListArray[i]);
        }
    const int32_t count = int32_t(unnamed.size());
    Sink.Log(QStringLiteral("Väntar på att servern skall namnge koordinaterna..."));
    Sink.SetBar(0, count);
    try {
        // Thrown so that a missing connection takes the same path as a failing server.
        if (ab.Rest == nullptr)
            throw std::runtime_error("ingen förbindelse med servern är inställd");
        TServerMethods1Client proxy(ab.Rest);
        // Stops at a cancel. Entries never answered keep their query text and still pass through
        // PlaceNameFromAnswer below.
        for (int32_t i = 0; i < count && !ab.Cancelled; ++i) {
            answers[i] = proxy.ReverseGeo(answers[i]);
            Sink.SetBar(i, count);
        }
    } catch (...) {
        // The trips matter more than their names: they are still shown, the places left unnamed.
        Sink.Log(QStringLiteral("Servern kunde inte namnge platserna: ") + Reason(std::current_exception()));
    }
    // Applied to every unnamed place, answered or not.
    for (int32_t i = 0; i < count; ++i)
        listing.PlaceListArray[unnamed[size_t(i)]].Name = PlaceNameFromAnswer(answers[i]);
    // The names, new and old, go back to the archive for the next listing.
    if (archive != nullptr && !archive->KeepPlaceNames(listing.PlaceListArray, error))
        Sink.Log(error);
}

bool DeleteDriveLog(TVigilPelkor& ab, ReportSink& log, Interaction& ask)
{
    log.LogClear();
    return WithDeviceWritten(ab, log, LogDevices, [&] {
        if (!ab.IsLogger) {
            log.Log(QStringLiteral("Enhet utan körjournal"));
            return false;
        }
        // The question as it always was, and below it what the owner may fear for: the history
        // kept on this computer.
        const QString question =
            QStringLiteral("Körjournalen i enheten kommer att raderas, forsätt?") + QStringLiteral("\n\n")
            + Translated("LogListingFlow", QT_TRANSLATE_NOOP("LogListingFlow",
                                                             "Resorna som sparats i arkivet på den här datorn raderas inte."));
        if (!ask.AskYesNo(question, MessageKind::Warning, false)) {
            LogDeclined(log, ask, QStringLiteral("Operationen avbruten"));
            return false;
        }
        // Checked after the answer, so an interrupt during the question erases nothing.
        if (ab.StopRequested())
            return false;
        if (!ab.DeleteLoggerData()) {
            log.Log(QStringLiteral("Operationen misslyckad"));
            return false;
        }
        // The line given here lets an interrupt that arrives after the erase still report the log
        // as erased.
        if (!NotInterrupted(ab, QStringLiteral("Körjournalen är raderad")))
            return false;
        log.Log(QStringLiteral("Operationen slutförd utan fel"));
        return true;
    });
}
