#include "CliCommand.h"
#include "CliDevice.h"

#include "flows/InformationFlow.h"

namespace {

const QString Usage = QStringLiteral("info");

int Info(CliContext& context)
{
    if (!context.args.isEmpty())
        return UsageError(QStringLiteral("info"), QStringLiteral("info tar inga argument"));
    CliDevice device(context);
    return device.Run([&] { return ShowDeviceInformation(device.ab, device.sink); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("info"), Usage, Info);

} // namespace
