// pelkorloader-cli update-firmware [--firmware N] [the options of update-database]: the window's
// firmware update; the database options answer the reinstallation that may follow it.

#include "CliCommand.h"
#include "UpdateOptions.h"

#include "flows/FirmwareUpdateFlow.h"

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
    return RunInstallationCommand(context, QStringLiteral("update-firmware"), &FirmwareUpdateFlow::Button_Firmware, FirmwareOption);
}

const CliCommandRegistration reg(QStringLiteral("update-firmware"), Usage, UpdateFirmware);

} // namespace
