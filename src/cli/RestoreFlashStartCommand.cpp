// pelkorloader-cli restore-flash-start FIL: writes the flash start saved before a firmware
// installation back to the device it was taken from, undoing an installation cut short.

#include "CliCommand.h"
#include "CliDevice.h"

#include "flows/FlashStartRestoreFlow.h"

#include <QFile>

#include <cstdio>

namespace {

const QString Usage = QStringLiteral("restore-flash-start FIL");

int restoreFlashStart(CliContext& context)
{
    if (context.args.size() != 1)
        return UsageError(QStringLiteral("restore-flash-start"));
    QFile file(context.args.first());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stdout, "Kan inte läsa filen %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return 1;
    }
    const QByteArray data = file.readAll();
    CliDevice cli(context);
    return cli.Run([&] { return RestoreFlashStart(cli.ab, cli.sink, data); }) ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("restore-flash-start"), Usage, restoreFlashStart);

} // namespace
