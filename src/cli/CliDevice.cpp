/*
 * Builds the device object of one command-line run with console reporting, the vendor clients,
 * keep-awake and an optional wire trace. It runs flows so that any escaping exception becomes one
 * logged line and a false result.
 */
#include "CliDevice.h"

#include "CliCommand.h"

#include "app/KeepAwake.h"
#include "app/UnexpectedError.h"
#include "flows/VendorClients.h"
#include "serial/WireTrace.h"

#include <cstdio>
#include <unistd.h>

CliDevice::CliDevice(const CliContext& context, LogTo logTo)
    : sink(logTo == LogTo::Stderr ? stderr : stdout, stderr, isatty(fileno(stderr)) != 0,
           logTo == LogTo::StdoutAsComments ? QStringLiteral("# ") : QString())
    , ab(context.installation)
{
    ab.SetReporting(&sink);
    GiveVendorClients(ab);
    // Not a log line: what the machine could not do, beside the run's own lines.
    ab.Awake = std::make_shared<KeepAwake>(KeepAwake::Logind(), [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    });
    if (!context.traceFile.isEmpty())
        ab.SetTrace(std::make_shared<WireTrace>(context.traceFile));
}

bool CliDevice::Run(const std::function<bool()>& flow)
{
    try {
        return flow();
    } catch (...) {
        sink.Log(UnexpectedErrorLine(std::current_exception()));
        return false;
    }
}
