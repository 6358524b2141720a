#include "CliCommand.h"
#include "CliDevice.h"

#include "flows/KmlExportFlow.h"

#include <cstdio>

namespace {

const QString Usage = QStringLiteral("export-kml FILE");

int ExportKml(CliContext& context)
{
    if (context.args.size() != 1 || context.args.first().startsWith(QStringLiteral("--"))) {
        std::fprintf(stderr, "usage: pelkorloader-cli %s\n", qPrintable(Usage));
        return 2;
    }
    CliDevice device(context);
    return device.Run([&] { return ExportPersonalCamsToKml(device.ab, device.sink, context.args.first()); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("export-kml"), Usage, ExportKml);

} // namespace
