// pelkorloader-cli ports: the adapters the program would look at, in the order it tries them.
// The first thing support asks a user to run.

#include "CliCommand.h"

#include "config/InstallationSettings.h"
#include "serial/SerialAdapters.h"

#include <cstdio>

namespace {

int listPorts(CliContext& context)
{
    const InstallationSettings& settings = context.installation;
    const std::vector<SerialPortEntry> adapters = ListDeviceAdapters(settings.SysfsRoot, settings.DevRoot);
    if (adapters.empty()) {
        std::printf("Ingen USB-serieadapter hittades under %s\n", qPrintable(settings.SysfsRoot));
        return 1;
    }
    for (const SerialPortEntry& adapter : adapters) {
        std::printf("%s\t%04x:%04x\t%s\t%s\n", qPrintable(adapter.TtyName), adapter.Vendor, adapter.Product,
                    qPrintable(AdapterKindName(adapter.Kind())), qPrintable(adapter.Node));
    }
    return 0;
}

const CliCommandRegistration registration(QStringLiteral("ports"), QStringLiteral("ports"), listPorts);

} // namespace
