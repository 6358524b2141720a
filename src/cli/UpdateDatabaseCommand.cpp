#include "CliCommand.h"
#include "CliInteraction.h"
#include "CliDevice.h"
#include "UpdateOptions.h"

#include "app/UserSettings.h"
#include "flows/DatabaseUpdateFlow.h"

#include <unistd.h>

namespace {

const QString Usage = QStringLiteral(
    "update-database [--database N] [--personal keep|drop] [--save-personal FIL] [--upload-personal] [--reserve N] "
    "[--personal-from FIL]");

int UpdateDatabase(CliContext& context)
{
    UpdateOptions options;
    options.answers.yes = context.yes;
    const QString error = ParseUpdateOptions(context.args, options);
    if (!error.isEmpty())
        return UsageError(QStringLiteral("update-database"), error);
    UserSettings settings(context.settingsFile);
    if (!SaveReserve(settings, options))
        return 1;
    CliDevice device(context);
    CliInteraction ask(options.answers, isatty(STDIN_FILENO) != 0);
    DatabaseUpdateFlow flow(device.ab, device.sink, ask, settings);
    flow.PositionCopy = options.positionCopy;
    return device.Run([&] { return flow.Run(); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("update-database"), Usage, UpdateDatabase);

} // namespace
