#pragma once

#include "flows/NewVersionDownload.h"

#include <QString>

#include <optional>

class Interaction;
class ReportSink;
class TVigilPelkor;
class UserSettings;

// How the program's own version stands against the control file "pelkor.txt".
struct ProgramVersionCheck {
    bool UpdateRequired = false; // below "MIN_MAC_VER": nothing else may be done
    bool NewerExists = false;    // below "CURRENT_MAC_VER"
    QString InstallerAddress;    // "LATEST_MAC64_SOFT", empty when missing
    QString InstallerSha256;     // "LATEST_MAC64_SHA256", empty when missing
};

// Nothing when either version key is missing or not two hex pairs.
std::optional<ProgramVersionCheck> CheckProgramVersion(const TVigilPelkor& ab, int ownMajor, int ownMinor);

enum class StartupOutcome {
    Ready,             // every check passed: the device watcher may start
    ServerUnreachable, // a control file could not be fetched (the message has been shown)
    NoVersionKeys,     // the control file names no minimum or current version
    UpdateRequired,    // this version is below the minimum
    Ended,             // the user ended the program from the new-version window, or downloaded
};

// The checks against the vendor's server at start, once per run: the control file, the program's
// version (offering the new one), the server notices not yet dismissed, the second control file
// and the date of the newest camera database in the log. Dialogs go through ask.
class StartupChecks {
public:
    StartupChecks(TVigilPelkor& ab, ReportSink& log, Interaction& ask, UserSettings& settings, NewVersionPlace place);

    StartupOutcome Run();

private:
    StartupOutcome OfferNewVersion(const ProgramVersionCheck& version);
    void ShowNotices();

    TVigilPelkor& Device;
    ReportSink& Log;
    Interaction& Ask;
    UserSettings& Settings;
    NewVersionPlace Place;
};

// The largest notice shown; a bigger one is skipped like one that cannot be fetched.
inline constexpr qsizetype LargestNotice = 2 * 1024 * 1024;
