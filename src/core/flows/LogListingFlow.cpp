#include "flows/LogListingFlow.h"

#include "flows/Declined.h"

#include "device/VigilnavPelkor.h"
#include "flows/DeviceFrame.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"
#include "server/ClientClassesUnit1.h"

#include <exception>

namespace {

// Both families, but not the oldest Vigilnav kind, which keeps no drive log.
const DeviceFamilies LogDevices{true, true, false, true};

constexpr int32_t EmptyLog = -3;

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
    result = ab.DownloadLogger(false);
    // A read cut short by a cancellation is no result; the device frame ends the run.
    return !ab.StopRequested();
}

bool LogListingFlow::Run()
{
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
    Sink.Log(QStringLiteral("Antal loggade resor: %1").arg(result));

    listing.IsPelkor = ab.IsPelkor;
    listing.MapServer = ab.WebServer;
    listing.MapCaFile = ab.Installation.CaFile;
    listing.Trips = ab.LogData;
    listing.Records.assign(ab.lb.begin(), ab.lb.begin() + ab.lb_size);
    GroupPlaces(listing);
    Sink.Log(QStringLiteral("%1 unika platser funna").arg(listing.NumPlaces()));
    NamePlaces();
    // A window closing meanwhile, or an interrupt, has cancelled the work: no window opens and
    // nothing is saved on its way out.
    if (ab.Cancelled)
        return EndInterrupted(ab, Sink);
    Ask.ShowLogWindow(listing);
    ab.LogData.clear();
    Sink.Log(QStringLiteral("Operation slutförd"));
    return true;
}

void LogListingFlow::NamePlaces()
{
    const int32_t count = listing.NumPlaces();
    QStringList answers;
    for (const PlaceList& place : listing.PlaceListArray)
        answers << PlaceQuery(place);
    Sink.Log(QStringLiteral("Väntar på att servern skall namnge koordinaterna..."));
    Sink.SetBar(0, count);
    try {
        if (ab.Rest == nullptr)
            throw std::runtime_error("ingen förbindelse med servern är inställd");
        TServerMethods1Client proxy(ab.Rest);
        for (int32_t i = 0; i < count && !ab.Cancelled; ++i) {
            answers[i] = proxy.ReverseGeo(answers[i]);
            Sink.SetBar(i, count);
        }
    } catch (...) {
        // The trips matter more than their names: they are still shown, the places left unnamed.
        Sink.Log(QStringLiteral("Servern kunde inte namnge platserna: ") + Reason(std::current_exception()));
    }
    for (int32_t i = 0; i < count; ++i)
        listing.PlaceListArray[size_t(i)].Name = PlaceNameFromAnswer(answers[i]);
}

bool DeleteDriveLog(TVigilPelkor& ab, ReportSink& log, Interaction& ask)
{
    log.LogClear();
    return WithDeviceWritten(ab, log, LogDevices, [&] {
        if (!ab.IsLogger) {
            log.Log(QStringLiteral("Enhet utan körjournal"));
            return false;
        }
        if (!ask.AskYesNo(QStringLiteral("Körjournalen i enheten kommer att raderas, forsätt?"), MessageKind::Warning, false)) {
            log.Log(DeclinedLine(ask, QStringLiteral("Operationen avbruten")));
            return false;
        }
        if (ab.StopRequested())
            return false;
        if (!ab.DeleteLoggerData()) {
            log.Log(QStringLiteral("Operationen misslyckad"));
            return false;
        }
        if (!NotInterrupted(ab, QStringLiteral("Körjournalen är raderad")))
            return false;
        log.Log(QStringLiteral("Operationen slutförd utan fel"));
        return true;
    });
}
