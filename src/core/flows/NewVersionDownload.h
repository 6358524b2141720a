#pragma once

#include <QString>

#include <functional>

class Interaction;
class THttpClient;

// Where a downloaded new version goes and how it is handed on.
struct NewVersionPlace {
    QString DownloadsFolder;
    // Hands the file to the desktop's opener as one argument, without waiting; false when the
    // opener could not be started. The program never runs the file itself.
    std::function<bool(const QString& file)> Open;

    // The user's downloads folder and the desktop's own opener.
    static NewVersionPlace Desktop();
};

// Fetches the installation file at address into the downloads folder (replacing an old copy)
// and hands it to the opener. Every failure is shown as a message; the program ends afterwards
// whatever happened, so nothing is returned.
void DownloadNewVersion(THttpClient& http, const QString& address, const NewVersionPlace& place, Interaction& ask,
                        const std::function<void(qint64, qint64)>& progress);

// The file name the installation file is saved under: the last part of the address's path.
// Empty when there is none that could safely name a file in the downloads folder.
QString InstallerFileName(const QString& address);
