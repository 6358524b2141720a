/*
 * Fetches the vendor's camera archive through the device object's HTTP client and passes the bytes
 * to CameraCache::LoadArchive. A missing client or an exception thrown by the request ends the
 * attempt, with the reason stored in ErrorString.
 */
#include "cameras/CameraCache.h"

#include "device/VigilnavPelkor.h"
#include "net/HttpClient.h"

#include <exception>

bool DownloadCameraCache(TVigilPelkor& ab, CameraCache& cache)
{
    if (ab.Http == nullptr) {
        cache.ErrorString = QStringLiteral("Ingen förbindelse med servern");
        return false;
    }
    // Installed before the request so that an authentication challenge from the folder is answered
    // while Get runs.
    ab.InstallAuthEvent();
    // The camera file's archive keeps the file's own extension in its name.
    QByteArray archive;
    try {
        archive = ab.Http->Get(ab.WebServer + QStringLiteral("quibbel/Vigilnav.OUT.zip"), DefaultMaxBodyBytes,
                               ab.Http->Options.ArchiveDeadlineMs);
    } catch (const std::exception& e) {
        cache.ErrorString = QString::fromStdString(e.what());
        return false;
    }
    return cache.LoadArchive(archive);
}
