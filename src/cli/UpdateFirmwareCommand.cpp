// pelkorloader-cli update-firmware [--firmware N] [the options of update-database]: the window's
// firmware update; the database options answer the reinstallation that may follow it.

#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"
#include "UpdateOptions.h"

#include "app/UserSettings.h"
#include "flows/FirmwareUpdateFlow.h"

#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("update-firmware [--firmware N] [--database N] [--personal keep|drop] "
                                     "[--save-personal FIL] [--upload-personal] [--reserve N] [--personal-from FIL]");

bool FirmwareOption(const QString& option, QStringList& args, UpdateOptions& options, QString& error)
{
    if (option != QStringLiteral("--firmware"))
        return false;
    const std::optional<int> n = args.isEmpty() ? std::nullopt : CliNumber(args.takeFirst(), 1, 1 << 30);
    if (!n)
        error = QStringLiteral("--firmware vill ha ett nummer från 1");
    else
        options.answers.choices[ChoiceKind::Firmware] = *n;
    return true;
}

int UpdateFirmware(CliContext& context)
{
    UpdateOptions options;
    options.answers.yes = context.yes;
    const QString error = ParseUpdateOptions(context.args, options, FirmwareOption);
    if (!error.isEmpty())
        return UsageError(QStringLiteral("update-firmware"), error);
    UserSettings settings(context.settingsFile);
    if (!SaveReserve(settings, options))
        return 1;
    CliDevice device(context);
    CliInteraction ask(options.answers, isatty(STDIN_FILENO) != 0);
    FirmwareUpdateFlow flow(device.ab, device.sink, ask, settings);
    flow.PositionCopy = options.positionCopy;
    return device.Run([&] { return flow.Button_Firmware(); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("update-firmware"), Usage, UpdateFirmware);

} // namespace
