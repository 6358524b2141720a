// pelkorloader-cli backup FILE: the used flash and the EEPROM image of the attached device, with
// its identity, geometry and the date, in one file an owner keeps before an update.

#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "flows/DeviceBackupFlow.h"

#include <unistd.h>

namespace {

int backup(CliContext& context)
{
    if (context.args.size() != 1)
        return UsageError(QStringLiteral("backup"));
    CliDevice cli(context);
    CliAnswers answers;
    answers.yes = context.yes;
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    return cli.Run([&] { return BackupDeviceFlow(cli.ab, cli.sink, ask, context.args.first()); }) ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("backup"), QStringLiteral("backup FIL"), backup);

} // namespace
