#include "device/VigilnavPelkor.h"

#include "net/InstallationSettings.h"

TVigilPelkor::TVigilPelkor()
    : Port(std::make_unique<TSolcom>())
{
    FBarSW.start();
    ComputerName = Port->ComputerName;
    UserName = Port->UserName;
    OperatingSystem = Port->OperatingSystem;
    WebServer = InstallationSettings::Current().WebServer;
}

TVigilPelkor::~TVigilPelkor()
{
    Disconnect();
}
