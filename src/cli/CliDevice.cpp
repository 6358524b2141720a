#include "CliDevice.h"

#include "CliCommand.h"

#include "app/UnexpectedError.h"

CliDevice::CliDevice(const CliContext& context)
    : ab(context.installation)
    , clients(ab, sink)
{
    ab.SetReporting(&sink);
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
