#include "net/NetOptions.h"

#include "config/InstallationSettings.h"

NetOptions NetOptions::FromInstallation(const InstallationSettings& settings)
{
    NetOptions options;
    options.CaFile = settings.CaFile;
    return options;
}
