/*
 * Runs the "info" command. It takes no argument except an optional --json and reads the device's
 * information through ShowDeviceInformation under CliDevice. With --json, log lines go to stderr
 * so stdout carries only the one JSON document.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "JsonOutput.h"

#include "app/UserSettings.h"
#include "flows/InformationFlow.h"
#include "settings/InformationJson.h"

namespace {

const QString Usage = QStringLiteral("info [--json]");

int Info(CliContext& context)
{
    QStringList args = context.args;
    const bool json = TakeJsonOption(args);
    if (!args.isEmpty())
        return UsageError(QStringLiteral("info"), QStringLiteral("info tar inga andra argument än --json"));
    CliDevice device(context, json ? LogTo::Stderr : LogTo::Stdout);
    DeviceReadout readout;
    const UserSettings settings(context.settingsFile);
    const bool done = device.Run([&] { return ShowDeviceInformation(device.ab, device.sink, &settings, &readout); });
    if (done && json)
        PrintJson(ReadoutJson(readout));
    // The status is 0 only when the device run succeeded; a failed run prints no document even
    // with --json.
    return done ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("info"), Usage, Info);

} // namespace
