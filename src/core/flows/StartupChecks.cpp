/*
 * Runs the start-up checks against the vendor's server and reads program versions out of the
 * control file. Run keeps a fixed order: a named server, the control file, both version keys, an
 * offer of a newer version, the server's notices, the second control file and the newest database
 * date. Each early end maps to one StartupOutcome, and a cancellation seen at any step ends
 * through EndCancelled. Found collects what the checks learned.
 */
#include "flows/StartupChecks.h"

#include "app/ProgramVersion.h"
#include "app/UserSettings.h"
#include "database/ControlFiles.h"
#include "device/VigilnavPelkor.h"
#include "flows/DeviceFrame.h"
#include "net/HttpClient.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"
#include "common/LocaleFormat.h"
#include "common/Words.h"
#include "config/InstallationSettings.h"

#include <QUrl>

#include <exception>

namespace {

const QString ServerMessage = QStringLiteral(
    "Programmet kunde inte ansluta till Rurureda server. Kontrollera internetanslutning och eventuell brandvägg");

// The version a key names as (major, minor), from its two hex pairs.
std::optional<VersionNumber> VersionAt(const TVigilPelkor& ab, const QString& key)
{
    int line = 0;
    QString value;
    if (!ab.FindInPelkorTxt(key, line, value))
        return std::nullopt;
    // PelkorTxtByte advances index, so the two bytes come from value in turn; a value that does
    // not convert counts as a missing key.
    try {
        int index = 0;
        const int major = TVigilPelkor::PelkorTxtByte(index, value);
        const int minor = TVigilPelkor::PelkorTxtByte(index, value);
        return std::pair{major, minor};
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// Compares the major number first and the minor only on a tie: own 2.3 is below (2, 5) and (3, 0),
// but not below (2, 3) or (1, 9).
bool Below(int ownMajor, int ownMinor, VersionNumber version)
{
    return ownMajor < version.first || (ownMajor == version.first && ownMinor < version.second);
}

} // namespace

std::optional<ProgramVersionCheck> CheckProgramVersion(const TVigilPelkor& ab, int ownMajor, int ownMinor)
{
    const auto minimum = VersionAt(ab, QStringLiteral("MIN_MAC_VER"));
    const auto current = VersionAt(ab, QStringLiteral("CURRENT_MAC_VER"));
    // Without both keys there is no check at all, and Run answers NoVersionKeys.
    if (!minimum || !current)
        return std::nullopt;
    ProgramVersionCheck check;
    check.UpdateRequired = Below(ownMajor, ownMinor, *minimum);
    check.NewerExists = Below(ownMajor, ownMinor, *current);
    check.Minimum = *minimum;
    check.Current = *current;
    // A missing address or checksum still leaves a check: DownloadNewVersion refuses an empty
    // address and skips the checksum test when it is empty.
    int line = 0;
    ab.FindInPelkorTxt(QStringLiteral("LATEST_MAC64_SOFT"), line, check.InstallerAddress);
    line = 0;
    ab.FindInPelkorTxt(QStringLiteral("LATEST_MAC64_SHA256"), line, check.InstallerSha256);
    return check;
}

StartupChecks::StartupChecks(TVigilPelkor& ab, ReportSink& log, Interaction& ask, UserSettings& settings,
                             NewVersionPlace place)
    : Device(ab)
    , Log(log)
    , Ask(ask)
    , Settings(settings)
    , Place(std::move(place))
{
}

StartupOutcome StartupChecks::Run()
{
    if (Device.WebServer.trimmed().isEmpty())
        return NoServerNamed();
    if (!Device.LoadPelkorTxt())
        return ServerFailed();
    const std::optional<ProgramVersionCheck> version = CheckProgramVersion(Device, ProgramMajor, ProgramMinor);
    Found.Version = version;
    if (!version)
        return StartupOutcome::NoVersionKeys;
    if (version->NewerExists || version->UpdateRequired) {
        if (const StartupOutcome ended = OfferNewVersion(*version); ended != StartupOutcome::Ready)
            return ended;
    }
    ShowNotices();
    // The notice loop stops on a cancellation but cannot end the start itself, so it is checked
    // here.
    if (Device.Cancelled)
        return EndCancelled();
    Log.SetBar(0, 100);
    if (!Device.LoadLoggerIni())
        return ServerFailed();
    try {
        Found.NewestDatabase = Device.DatabaseDate();
        Log.Log(QStringLiteral("Databasen för fartkameror är senast uppdaterad: ")
                + FormatShortDate(Found.NewestDatabase.date()));
    } catch (const std::exception&) {
        // A cancellation during the date lookup ends the start; any other failure only logs a
        // line.
        if (Device.Cancelled)
            return EndCancelled();
        // Without the date the program works all the same; the device watcher must still start.
        Log.Log(QStringLiteral("Datumet för den senaste databasen kunde inte hämtas från servern"));
    }
    // The second control file's download moved the bar; the window opens with it empty.
    Log.SetBar(0, 100);
    return StartupOutcome::Ready;
}

StartupOutcome StartupChecks::ServerFailed()
{
    // A cancellation wins over the failure message, so a close during a download is not reported
    // as a server fault.
    if (Device.Cancelled)
        return EndCancelled();
    const QString reason = Device.ControlFileFailure;
    Ask.ShowMessage(reason.isEmpty() ? ServerMessage : ServerMessage + QLatin1Char('\n') + reason, MessageKind::Error);
    return StartupOutcome::ServerUnreachable;
}

StartupOutcome StartupChecks::NoServerNamed()
{
    const QString source = Device.Installation.SourceFile;
    const QString example = InstallationSettings::ExampleFile();
    // There are two cases: no installation file was found, so the searched places are listed, or a
    // file was found that names no [Server] WebServer.
    const QString message = source.isEmpty()
        ? Words("StartupChecks",
                QT_TRANSLATE_NOOP("StartupChecks",
                                  "Programmet hittar ingen installationsfil med leverantörens server. Det letade efter "
                                  "%1. Kopiera exemplet %2 till %3, fyll i det som leverantören gav dig och gör den "
                                  "läsbar bara för dig (chmod 600)."))
              .arg(InstallationSettings::Places().join(Words("StartupChecks", QT_TRANSLATE_NOOP("StartupChecks", " och "))),
                   example, InstallationSettings::UserPlace())
        : Words("StartupChecks",
                QT_TRANSLATE_NOOP("StartupChecks",
                                  "Installationsfilen %1 anger ingen server ([Server] WebServer). Fyll i det som "
                                  "leverantören gav dig; exemplet %2 visar hur."))
              .arg(source, example);
    Ask.ShowMessage(message, MessageKind::Error);
    return StartupOutcome::NoInstallation;
}

StartupOutcome StartupChecks::EndCancelled()
{
    EndInterrupted(Device, Log);
    return StartupOutcome::Cancelled;
}

StartupOutcome StartupChecks::OfferNewVersion(const ProgramVersionCheck& version)
{
    // The allowed hosts are the web server's host and UpdateHost; an empty UpdateHost matches
    // nothing, because InstallerHostRefusal skips empty entries.
    const NewVersionSource source{version.InstallerAddress, version.InstallerSha256,
                                  {QUrl(Device.WebServer).host(), Device.Installation.UpdateHost}};
    const NewVersionDownload download = [&](const std::function<void(qint64, qint64)>& progress) {
        if (Device.Http != nullptr)
            DownloadNewVersion(*Device.Http, source, Place, Ask, Log, progress);
    };
    const bool goOn = Ask.OfferNewVersion(version.UpdateRequired, version.InstallerAddress, download);
    // A close meanwhile dismissed the window, or cut its download short: the program ends as closed.
    if (Device.Cancelled)
        return EndCancelled();
    // A required update ends the start whatever the owner answered; otherwise declining ends it
    // and accepting goes on.
    if (version.UpdateRequired)
        return StartupOutcome::UpdateRequired;
    return goOn ? StartupOutcome::Ready : StartupOutcome::Ended;
}

void StartupChecks::ShowNotices()
{
    int line = 0;
    QString name;
    // line is kept across rounds, so each lookup goes on from the previous MESSAGE entry.
    while (!Device.Cancelled && Device.FindInPelkorTxt(QStringLiteral("MESSAGE"), line, name)) {
        if (!Settings.ShowNotice(name) || Device.Http == nullptr)
            continue;
        ServerNotice notice;
        notice.Name = name;
        notice.Address = Device.WebServer + name;
        notice.IsText = name.endsWith(QLatin1String(".txt"));
        try {
            notice.Content = Device.Http->Get(notice.Address);
        } catch (const std::exception&) {
            continue; // a notice that cannot be fetched is skipped without a word
        }
        // A notice larger than LargestNotice is dropped unseen.
        if (notice.Content.size() > LargestNotice)
            continue;
        // Only a notice the owner dismisses is recorded, so that ShowNotice in the settings skips
        // it next time.
        if (Ask.ShowNotice(notice))
            Settings.DismissNotice(name);
    }
}
