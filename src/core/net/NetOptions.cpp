/*
 * Builds NetOptions from installation settings, turning request and archive deadlines from seconds
 * into milliseconds; other fields keep their defaults.
 */
#include "net/NetOptions.h"

#include "config/InstallationSettings.h"

NetOptions NetOptions::FromInstallation(const InstallationSettings& settings)
{
    NetOptions options;
    options.CaFile = settings.CaFile;
    options.DeadlineMs = settings.RequestDeadlineSeconds * 1000;
    options.ArchiveDeadlineMs = settings.ArchiveDeadlineSeconds * 1000;
    return options;
}
