#pragma once

#include "flows/NewVersionDownload.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

class Interaction;
class ReportSink;
class TVigilPelkor;
class UserSettings;

// A program version as the control file gives it: major and minor.
using VersionNumber = std::pair<int, int>;

// How the program's own version stands against the control file "pelkor.txt".
struct ProgramVersionCheck {
    bool UpdateRequired = false; // below "MIN_MAC_VER": nothing else may be done
    bool NewerExists = false;    // below "CURRENT_MAC_VER"
    QString InstallerAddress;    // "LATEST_MAC64_SOFT", empty when missing
    QString InstallerSha256;     // "LATEST_MAC64_SHA256", empty when missing
    VersionNumber Minimum;
    VersionNumber Current;
};

// Nothing when either version key is missing or not two hex pairs.
std::optional<ProgramVersionCheck> CheckProgramVersion(const TVigilPelkor& ab, int ownMajor, int ownMinor);

enum class StartupOutcome {
    Ready,             // every check passed: the device watcher may start
    NoInstallation,    // no installation file names the vendor's server (the message has been shown)
    ServerUnreachable, // a control file could not be fetched (the message has been shown)
    NoVersionKeys,     // the control file names no minimum or current version
    UpdateRequired,    // this version is below the minimum
    Ended,             // the user ended the program from the new-version window, or downloaded
    Cancelled,         // the window closed or an interrupt came while the checks ran: nothing more
                       // was asked, shown or saved
};

// What the checks learned from the server, for a front end that reports it as data.
struct StartupFindings {
    std::optional<ProgramVersionCheck> Version; // nothing until the control file is read and judged
    QDateTime NewestDatabase;                   // invalid when the server did not say
};

// The checks against the vendor's server at start, once per run: the control file, the program's
// version (offering the new one), the server notices not yet dismissed, the second control file
// and the date of the newest camera database in the log. Dialogs go through ask. The device's
// Cancelled ends a request under way at once and the checks with it.
class StartupChecks {
public:
    StartupChecks(TVigilPelkor& ab, ReportSink& log, Interaction& ask, UserSettings& settings, NewVersionPlace place);

    StartupOutcome Run();
    const StartupFindings& Findings() const { return Found; }

private:
    // A control file that could not be fetched: the server's message with the transfer's reason on
    // the next line, unless the checks were cancelled, which is why the request failed.
    StartupOutcome ServerFailed();
    // No server to ask: which file was looked for and the example to copy, never the network.
    StartupOutcome NoServerNamed();
    StartupOutcome EndCancelled();
    StartupOutcome OfferNewVersion(const ProgramVersionCheck& version);
    void ShowNotices();

    TVigilPelkor& Device;
    ReportSink& Log;
    Interaction& Ask;
    UserSettings& Settings;
    NewVersionPlace Place;
    StartupFindings Found;
};

// The largest notice shown; a bigger one is skipped like one that cannot be fetched.
inline constexpr qsizetype LargestNotice = 2 * 1024 * 1024;
