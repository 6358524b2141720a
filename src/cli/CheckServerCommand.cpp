/*
 * Command check-server: runs the window program's start-up checks against the vendor's control
 * files and reports what they found. The findings go out as log lines or, with --json, as one JSON
 * document on stdout while the log moves to stderr. OutcomeName and Version turn values into JSON,
 * and FindingsJson builds the document from the outcome, the checks' findings, the device's loaded
 * control files and the notices the interaction collected. Once the arguments are accepted, the
 * exit code is 0 only for Ready and 1 for every other outcome.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"
#include "JsonOutput.h"

#include "app/ProgramVersion.h"
#include "app/UserSettings.h"
#include "common/JsonValues.h"
#include "common/PlainText.h"
#include "common/Windows1252.h"
#include "flows/StartupChecks.h"

#include <QJsonArray>

#include <cstdio>

namespace {

const QString Usage = QStringLiteral("check-server [--json]");

// The firmware minimums of "logger.txt", by the key that names them there.
const std::pair<const char*, const char*> FirmwareMinimums[] = {
    {"PELKOR_FW", "pelkor"}, {"PELKOR_GPRS_FW", "pelkorGprs"}, {"VIGILNAV_FW", "vigilnav"}};

// Gives every outcome its JSON name. Ended leaves the switch and shares the final return, so a
// value outside the enum also reads as "ended".
QString OutcomeName(StartupOutcome outcome)
{
    switch (outcome) {
    case StartupOutcome::Ready:
        return QStringLiteral("ready");
    case StartupOutcome::ServerUnreachable:
        return QStringLiteral("serverUnreachable");
    case StartupOutcome::NoInstallation:
        return QStringLiteral("noInstallation");
    case StartupOutcome::NoVersionKeys:
        return QStringLiteral("noVersionKeys");
    case StartupOutcome::UpdateRequired:
        return QStringLiteral("updateRequired");
    case StartupOutcome::Cancelled:
        return QStringLiteral("cancelled");
    case StartupOutcome::Ended:
        break;
    }
    return QStringLiteral("ended");
}

QJsonObject Version(const VersionNumber& version)
{
    // VersionNumber is a pair whose first member is the major and second the minor, so {6, 21}
    // becomes {"major":6,"minor":21}.
    return {{QStringLiteral("major"), version.first}, {QStringLiteral("minor"), version.second}};
}

QJsonObject FindingsJson(StartupOutcome outcome, const StartupFindings& found, const TVigilPelkor& ab,
                         const std::vector<ServerNotice>& notices)
{
    QJsonObject json{{QStringLiteral("outcome"), OutcomeName(outcome)},
                     {QStringLiteral("programVersion"), Version({ProgramMajor, ProgramMinor})},
                     {QStringLiteral("newestDatabase"), MomentJson(found.NewestDatabase)}};
    // The version fields appear only when the checks produced a version comparison. An address
    // that is empty or only whitespace after PlainText becomes JSON null, not an empty string.
    if (const std::optional<ProgramVersionCheck>& version = found.Version) {
        json.insert(QStringLiteral("minimumVersion"), Version(version->Minimum));
        json.insert(QStringLiteral("currentVersion"), Version(version->Current));
        json.insert(QStringLiteral("updateRequired"), version->UpdateRequired);
        json.insert(QStringLiteral("newerVersion"), version->NewerExists);
        const QString address = PlainText(version->InstallerAddress).trimmed();
        json.insert(QStringLiteral("newVersionAddress"), address.isEmpty() ? QJsonValue() : QJsonValue(address));
    }
    QJsonArray shown;
    for (const ServerNotice& notice : notices) {
        // Names, addresses and texts come from the server, so all of them pass through PlainText.
        // Text notices are first decoded from Windows-1252 and keep their line breaks.
        QJsonObject entry{{QStringLiteral("name"), PlainText(notice.Name)},
                          {QStringLiteral("address"), PlainText(notice.Address)},
                          {QStringLiteral("kind"), notice.IsText ? QStringLiteral("text") : QStringLiteral("web")}};
        if (notice.IsText)
            entry.insert(QStringLiteral("text"), PlainText(FromWindows1252(notice.Content), LineBreaks::Keep).trimmed());
        shown.append(entry);
    }
    json.insert(QStringLiteral("notices"), shown);
    // The firmware minimums are read from logger.txt only for Ready; every other outcome leaves
    // the key out of the document.
    if (outcome == StartupOutcome::Ready) {
        QJsonObject minimums;
        for (const auto& [key, name] : FirmwareMinimums)
            minimums.insert(QLatin1String(name), ab.GetIniInt(QLatin1String(key)));
        json.insert(QStringLiteral("firmwareMinimums"), minimums);
    }
    return json;
}

// The window's start-up checks without a window: the control files, the program's version
// against the vendor's (exit 1 below the minimum), the notices, the firmware minimums and the
// date of the newest database. Nothing is downloaded and no notice is dismissed. Ctrl-C ends a
// request under way at once, and the run with "Operationen avbruten av användaren" and exit 1.
int checkServer(CliContext& context)
{
    QStringList args = context.args;
    const bool json = TakeJsonOption(args);
    if (!args.isEmpty())
        return UsageError(QStringLiteral("check-server"), QStringLiteral("check-server tar inga andra argument än --json"));
    // With --json the log goes to stderr and the interaction is told to keep off stdout, so stdout
    // carries nothing but the JSON document.
    CliDevice cli(context, json ? LogTo::Stderr : LogTo::Stdout);
    UserSettings settings(context.settingsFile);
    // With no preset answers and non-interactive mode, every yes/no question the checks ask takes
    // its default, so the run never waits on the terminal.
    CliInteraction ask(CliAnswers{}, false);
    if (json)
        ask.KeepStdoutForJson();
    StartupChecks checks(cli.ab, cli.sink, ask, settings, NewVersionPlace{});
    const StartupOutcome outcome = checks.Run();
    // The document is printed before the exit code is chosen, so it appears for failing outcomes
    // too.
    if (json)
        PrintJson(FindingsJson(outcome, checks.Findings(), cli.ab, ask.Notices()));
    switch (outcome) {
    case StartupOutcome::Ready: {
        QStringList minimums;
        for (const auto& [key, name] : FirmwareMinimums)
            minimums << QStringLiteral("%1 %2").arg(QLatin1String(key)).arg(cli.ab.GetIniInt(QLatin1String(key)));
        cli.sink.Log(QStringLiteral("logger.txt: lägsta firmwareversioner %1").arg(minimums.join(QStringLiteral(", "))));
        return 0;
    }
    case StartupOutcome::NoVersionKeys:
        // Missing version keys get this line of their own. The other failing outcomes rely on the
        // lines the checks have already logged.
        std::fprintf(stderr, "pelkor.txt anger ingen giltig MIN_MAC_VER eller CURRENT_MAC_VER; programmet avslutas\n");
        return 1;
    case StartupOutcome::ServerUnreachable:
    case StartupOutcome::NoInstallation:
    case StartupOutcome::UpdateRequired:
    case StartupOutcome::Ended:
    case StartupOutcome::Cancelled:
        break;
    }
    return 1;
}

const CliCommandRegistration registration(QStringLiteral("check-server"), Usage, checkServer);

} // namespace
