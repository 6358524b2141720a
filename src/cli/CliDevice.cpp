#include "CliDevice.h"

#include "CliCommand.h"

#include "app/UnexpectedError.h"
#include "serial/WireTrace.h"

CliDevice::CliDevice(const CliContext& context)
    : ab(context.installation)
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
