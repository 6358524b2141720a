// pelkorloader-cli flash-map: the flash area map of the attached Pelkor, area by area.

#include "CliCommand.h"
#include "CliDevice.h"

#include <cstdio>

namespace {

int showFlashMap(CliContext& context)
{
    if (!context.args.isEmpty()) {
        std::fprintf(stderr, "användning: pelkorloader-cli %s\n", "flash-map");
        return 2;
    }
    CliDevice cli;
    if (!cli.Attach())
        return 1;
    TVigilPelkor& device = cli.ab;
    bool listed = false;
    if (!device.IsPelkor)
        cli.sink.Log(QStringLiteral("Enheten har ingen flashkarta"));
    else if (!(listed = device.LoadPelkorFlashMap(0, nullptr, true)))
        cli.sink.Log(device.ErrorString);
    device.Disconnect();
    return listed ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("flash-map"), QStringLiteral("flash-map"), showFlashMap);

} // namespace
