/*
 * Runs export-kml, which takes exactly one file name and writes the device's personal camera
 * positions to it through ExportPersonalCamsToKml. The exit status is 0 on success and 1 on
 * failure; any other argument list is a usage error.
 */
#include "CliCommand.h"
#include "CliDevice.h"

#include "flows/KmlExportFlow.h"

#include <cstdio>

namespace {

const QString Usage = QStringLiteral("export-kml FIL");

int ExportKml(CliContext& context)
{
    // A sole argument starting with "--" is taken as a mistyped option, not as a file name.
    if (context.args.size() != 1 || context.args.first().startsWith(QStringLiteral("--"))) {
        return UsageError(QStringLiteral("export-kml"));
    }
    CliDevice device(context);
    return device.Run([&] { return ExportPersonalCamsToKml(device.ab, device.sink, context.args.first()); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("export-kml"), Usage, ExportKml);

} // namespace
