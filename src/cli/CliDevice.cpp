#include "CliDevice.h"

#include "CliCommand.h"

#include "app/UnexpectedError.h"
#include "serial/WireTrace.h"

#include <cstdio>
#include <unistd.h>

CliDevice::CliDevice(const CliContext& context, LogTo logTo)
    : sink(logTo == LogTo::Stderr ? stderr : stdout, stderr, isatty(fileno(stderr)) != 0,
           logTo == LogTo::StdoutAsComments ? QStringLiteral("# ") : QString())
    , ab(context.installation)
    , clients(ab, sink)
{
    ab.SetReporting(&sink);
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
