// pelkorloader-cli flash-map: the flash area map of the attached Pelkor, area by area.

#include "CliCommand.h"
#include "ConsoleReportSink.h"

#include "device/VigilnavPelkor.h"

#include <cstdio>

namespace {

int showFlashMap(CliContext& context)
{
    if (!context.args.isEmpty()) {
        std::fprintf(stderr, "användning: pelkorloader-cli %s\n", "flash-map");
        return 2;
    }
    ConsoleReportSink sink;
    TVigilPelkor device;
    device.SetReporting(&sink);
    sink.Log(QStringLiteral("Söker efter enhet..."));
    if (!device.Connect(true, true, true, true)) {
        sink.Log(QStringLiteral("Kan ej hitta enheten..."));
        return 1;
    }
    bool listed = false;
    if (!device.IsPelkor)
        sink.Log(QStringLiteral("Enheten har ingen flashkarta"));
    else if (!(listed = device.LoadPelkorFlashMap(0, nullptr, true)))
        sink.Log(device.ErrorString);
    device.Disconnect();
    return listed ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("flash-map"), QStringLiteral("flash-map"), showFlashMap);

} // namespace
