#include "device/VigilnavPelkor.h"

TVigilPelkor::TVigilPelkor(const InstallationSettings& installation)
{
    FBarSW.start();
    SetInstallation(installation);
}

void TVigilPelkor::SetInstallation(const InstallationSettings& installation)
{
    if (Port)
        Port->ClosePort();
    Installation = installation;
    Port = std::make_unique<TSolcom>(Installation.SysfsRoot, Installation.DevRoot);
    Port->Trace = Trace;
    Port->Cancel = RecoveryDepth == 0 ? &Cancelled : nullptr;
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
    Disconnect();
}
