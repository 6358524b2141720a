// pelkorloader-cli ports: the adapters the program would look at, in the order it tries them,
// with an FTDI adapter's latency timer. The first thing support asks a user to run.

#include "CliCommand.h"

#include "config/InstallationSettings.h"
#include "serial/LowLatency.h"
#include "serial/SerialAdapters.h"

#include <cstdio>
#include <optional>

namespace {

// An FTDI adapter's latency timer decides how long every answer waits, so support sees it here.
QString latencyColumn(const QString& sysfsRoot, const QString& ttyName)
{
    const std::optional<int> ms = ReadLatencyTimer(LatencyTimerPath(sysfsRoot, ttyName));
    return ms ? QStringLiteral("fördröjning %1 ms").arg(*ms) : QStringLiteral("fördröjning okänd");
}

int listPorts(CliContext& context)
{
    const InstallationSettings& settings = context.installation;
    const std::vector<SerialPortEntry> adapters = ListDeviceAdapters(settings.SysfsRoot, settings.DevRoot);
    if (adapters.empty()) {
        std::printf("Ingen USB-serieadapter hittades under %s\n", qPrintable(settings.SysfsRoot));
        return 1;
    }
    for (const SerialPortEntry& adapter : adapters) {
        std::printf("%s\t%04x:%04x\t%s\t%s", qPrintable(adapter.TtyName), adapter.Vendor, adapter.Product,
                    qPrintable(AdapterKindName(adapter.Kind())), qPrintable(adapter.Node));
        if (adapter.Kind() == AdapterKind::Ftdi)
            std::printf("\t%s", qPrintable(latencyColumn(settings.SysfsRoot, adapter.TtyName)));
        std::printf("\n");
    }
    return 0;
}

const CliCommandRegistration registration(QStringLiteral("ports"), QStringLiteral("ports"), listPorts);

} // namespace
