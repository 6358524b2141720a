#include "CliCommand.h"
#include "CliDevice.h"

#include "flows/InformationFlow.h"

#include <cstdio>

namespace {

const QString Usage = QStringLiteral("info");

int Info(CliContext& context)
{
    if (!context.args.isEmpty()) {
        std::fprintf(stderr, "användning: pelkorloader-cli %s\n", qPrintable(Usage));
        return 2;
    }
    CliDevice device(context);
    return device.Run([&] { return ShowDeviceInformation(device.ab, device.sink); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("info"), Usage, Info);

} // namespace
