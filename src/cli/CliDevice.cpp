#include "CliDevice.h"

#include "CliCommand.h"

#include "app/UnexpectedError.h"
#include "flows/VendorClients.h"
#include "serial/WireTrace.h"

CliDevice::CliDevice(const CliContext& context)
    : ab(context.installation)
{
    ab.SetReporting(&sink);
    GiveVendorClients(ab);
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
