// The installation file, read from disk as at start-up, and the checks made on what it holds.

#include "FuzzFile.h"

#include "config/InstallationSettings.h"
#include "net/NetOptions.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = InputAsFile(QStringLiteral("installation.ini"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        const InstallationSettings settings = InstallationSettings::FromFile(path);
        (void)settings.SecretsReadableByOthers();
        (void)NetOptions::FromInstallation(settings);
        settings.Require(QStringLiteral("Server"), QStringLiteral("WebServer"), settings.WebServer);
    } catch (const InstallationError&) {
    }
    return 0;
}
