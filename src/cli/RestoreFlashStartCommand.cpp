// pelkorloader-cli restore-flash-start FIL: writes the flash start saved before a firmware
// installation back to the device it was taken from, undoing an installation cut short.

#include "CliCommand.h"
#include "CliDevice.h"

#include "flows/FlashStartRestoreFlow.h"

namespace {

const QString Usage = QStringLiteral("restore-flash-start FIL");

int restoreFlashStart(CliContext& context)
{
    if (context.args.size() != 1)
        return UsageError(QStringLiteral("restore-flash-start"));
    CliDevice cli(context);
    return cli.Run([&] { return RestoreFlashStartFile(cli.ab, cli.sink, context.args.first()); }) ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("restore-flash-start"), Usage, restoreFlashStart);

} // namespace
