// pelkorloader-cli ports: the adapters the program would look at, in the order it tries them,
// with an FTDI adapter's latency timer. The first thing support asks a user to run.

#include "CliCommand.h"
#include "JsonOutput.h"

#include "config/InstallationSettings.h"
#include "serial/LowLatency.h"
#include "serial/SerialAdapters.h"

#include <QJsonArray>

#include <cstdio>
#include <optional>

namespace {

const QString Usage = QStringLiteral("ports [--json]");

QString UsbId(uint16_t id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

// latencyMs is -1 when the timer could not be read.
QJsonObject AdapterJson(const SerialPortEntry& adapter, int latencyMs)
{
    QJsonObject json{{QStringLiteral("tty"), adapter.TtyName},
                     {QStringLiteral("vendorId"), UsbId(adapter.Vendor)},
                     {QStringLiteral("productId"), UsbId(adapter.Product)},
                     {QStringLiteral("kind"), adapter.Kind() == AdapterKind::Ftdi ? QStringLiteral("ftdi") : QStringLiteral("maker")},
                     {QStringLiteral("node"), adapter.Node}};
    if (adapter.Kind() == AdapterKind::Ftdi)
        json.insert(QStringLiteral("latencyTimerMs"), latencyMs >= 0 ? QJsonValue(latencyMs) : QJsonValue());
    return json;
}

// An FTDI adapter's latency timer decides how long every answer waits, so support sees it here.
QString latencyColumn(int ms)
{
    return ms >= 0 ? QStringLiteral("fördröjning %1 ms").arg(ms) : QStringLiteral("fördröjning okänd");
}

int listPorts(CliContext& context)
{
    QStringList args = context.args;
    const bool json = TakeJsonOption(args);
    if (!args.isEmpty())
        return UsageError(QStringLiteral("ports"), QStringLiteral("ports tar inga andra argument än --json"));
    const InstallationSettings& settings = context.installation;
    const std::vector<SerialPortEntry> adapters = ListDeviceAdapters(settings.SysfsRoot, settings.DevRoot);
    QJsonArray listed;
    for (const SerialPortEntry& adapter : adapters) {
        const int latency = adapter.Kind() == AdapterKind::Ftdi
            ? ReadLatencyTimer(LatencyTimerPath(settings.SysfsRoot, adapter.TtyName)).value_or(-1)
            : -1;
        if (json) {
            listed.append(AdapterJson(adapter, latency));
            continue;
        }
        std::printf("%s\t%04x:%04x\t%s\t%s", qPrintable(adapter.TtyName), adapter.Vendor, adapter.Product,
                    qPrintable(AdapterKindName(adapter.Kind())), qPrintable(adapter.Node));
        if (adapter.Kind() == AdapterKind::Ftdi)
            std::printf("\t%s", qPrintable(latencyColumn(latency)));
        std::printf("\n");
    }
    // No adapter is an answer too: the document says so, and the status as without --json.
    if (json)
        PrintJson({{QStringLiteral("adapters"), listed}});
    if (adapters.empty()) {
        std::fprintf(json ? stderr : stdout, "Ingen USB-serieadapter hittades under %s\n", qPrintable(settings.SysfsRoot));
        return 1;
    }
    return 0;
}

const CliCommandRegistration registration(QStringLiteral("ports"), Usage, listPorts);

} // namespace
