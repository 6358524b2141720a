#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "app/UserSettings.h"
#include "flows/StartupChecks.h"

#include <cstdio>

namespace {

// The window's start-up checks without a window: the control files, the program's version
// against the vendor's (exit 1 below the minimum), the notices, the firmware minimums and the
// date of the newest database. Nothing is downloaded and no notice is dismissed.
int checkServer(CliContext& context)
{
    if (!context.args.isEmpty()) {
        std::fprintf(stderr, "användning: pelkorloader-cli check-server\n");
        return 2;
    }
    CliDevice cli(context);
    UserSettings settings(context.settingsFile);
    CliInteraction ask(CliAnswers{}, false);
    const StartupOutcome outcome = StartupChecks(cli.ab, cli.sink, ask, settings, NewVersionPlace{}).Run();
    switch (outcome) {
    case StartupOutcome::Ready: {
        QStringList minimums;
        for (const char* key : {"PELKOR_FW", "PELKOR_GPRS_FW", "VIGILNAV_FW"})
            minimums << QStringLiteral("%1 %2").arg(QLatin1String(key)).arg(cli.ab.GetIniInt(QLatin1String(key)));
        cli.sink.Log(QStringLiteral("logger.txt: lägsta firmwareversioner %1").arg(minimums.join(QStringLiteral(", "))));
        return 0;
    }
    case StartupOutcome::NoVersionKeys:
        std::fprintf(stderr, "pelkor.txt anger ingen giltig MIN_MAC_VER eller CURRENT_MAC_VER; programmet avslutas\n");
        return 1;
    case StartupOutcome::ServerUnreachable:
    case StartupOutcome::UpdateRequired:
    case StartupOutcome::Ended:
        break;
    }
    return 1;
}

const CliCommandRegistration registration(QStringLiteral("check-server"), QStringLiteral("check-server"), checkServer);

} // namespace
