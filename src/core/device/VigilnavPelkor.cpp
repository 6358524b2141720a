/*
 * Builds the device object and makes its serial port anew whenever the installation settings
 * change, passing the port the trace, the holder and the cancellation flag and taking the
 * computer, user and system names from it.
 */
#include "device/VigilnavPelkor.h"

TVigilPelkor::TVigilPelkor(const InstallationSettings& installation)
{
    SetInstallation(installation);
}

void TVigilPelkor::SetInstallation(const InstallationSettings& installation)
{
    if (Port)
        Port->ClosePort();
    Installation = installation;
    Port = std::make_unique<TSolcom>(Installation.SysfsRoot, Installation.DevRoot);
    Port->Trace = Trace;
    // Inside a recovery scope the new port gets no flag, matching what RecoveryScope does to a
    // port already in place.
    Port->Cancel = RecoveryDepth == 0 ? &Cancelled : nullptr;
    Port->Holder = &Holder;
    ComputerName = Port->ComputerName;
    UserName = Port->UserName;
    OperatingSystem = Port->OperatingSystem;
    WebServer = Installation.WebServer;
}

void TVigilPelkor::SetTrace(std::shared_ptr<WireTrace> trace)
{
    Trace = std::move(trace);
    Port->Trace = Trace;
}

TVigilPelkor::~TVigilPelkor()
{
    // Whoever releases the device object is the last to use it.
    Holder.TakeOver();
    Disconnect();
}
