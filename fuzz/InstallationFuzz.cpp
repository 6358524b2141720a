// The installation file, read from disk as at start-up, and the checks made on what it holds.

#include "config/InstallationSettings.h"
#include "net/NetOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        const InstallationSettings settings = InstallationSettings::FromFile(path);
        (void)settings.SecretsReadableByOthers();
        (void)NetOptions::FromInstallation(settings);
        settings.Require(QStringLiteral("Server"), QStringLiteral("WebServer"), settings.WebServer);
    } catch (const InstallationError&) {
    }
    return 0;
}
