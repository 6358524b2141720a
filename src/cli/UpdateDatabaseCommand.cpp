/*
 * Registers update-database. It passes its arguments to RunInstallationCommand with
 * DatabaseUpdateFlow::Run and no extra option, so it takes only the shared installation options.
 */
#include "CliCommand.h"
#include "UpdateOptions.h"

#include "flows/DatabaseUpdateFlow.h"

namespace {

const QString Usage = QStringLiteral(
    "update-database [--database N] [--personal keep|drop] [--save-personal FIL] [--upload-personal] [--reserve N] "
    "[--personal-from FIL]");

int UpdateDatabase(CliContext& context)
{
    return RunInstallationCommand(context, QStringLiteral("update-database"), &DatabaseUpdateFlow::Run);
}

const CliCommandRegistration reg(QStringLiteral("update-database"), Usage, UpdateDatabase);

} // namespace
