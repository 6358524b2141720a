// pelkorloader-cli flash-map: the flash area map of the attached Pelkor, area by area.

#include "CliCommand.h"
#include "CliDevice.h"

#include "flows/DeviceFrame.h"

#include <cstdio>

namespace {

int showFlashMap(CliContext& context)
{
    // flash-map accepts no arguments.
    if (!context.args.isEmpty()) {
        return UsageError(QStringLiteral("flash-map"));
    }
    CliDevice cli(context);
    TVigilPelkor& device = cli.ab;
    const bool listed = cli.Run([&] {
        return WithAttachedDevice(device, cli.sink, DeviceFamilies{}, [&] {
            // Only a Pelkor has a flash area map; any other device is reported in the log and
            // makes the command fail.
            if (!device.IsPelkor) {
                cli.sink.Log(QStringLiteral("Enheten har ingen flashkarta"));
                return false;
            }
            // When loading fails, the device's error text is logged, unless the failure came from
            // a stop request, which gets no message.
            if (!device.LoadPelkorFlashMap(0, nullptr, true)) {
                if (!device.StopRequested())
                    cli.sink.Log(device.ErrorString);
                return false;
            }
            // Even after a successful load, a stop request turns the result into a failure.
            return NotInterrupted(device);
        });
    });
    return listed ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("flash-map"), QStringLiteral("flash-map"), showFlashMap);

} // namespace
