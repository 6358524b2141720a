#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Interaction;
class ReportSink;
class THttpClient;
class QUrl;

// Where a downloaded new version goes and how it is handed on.
struct NewVersionPlace {
    QString DownloadsFolder;
    // Hands the file to the desktop's opener as one argument, without waiting; false when the
    // opener could not be started. The program never runs the file itself.
    std::function<bool(const QString& file)> Open;

    // The user's downloads folder and the desktop's own opener.
    static NewVersionPlace Desktop();
};

// The new version as the control file names it, and the hosts it may come from.
struct NewVersionSource {
    QString Address; // "LATEST_MAC64_SOFT"
    QString Sha256;  // "LATEST_MAC64_SHA256" in hex, empty when the control file gives none
    QStringList Hosts; // the web server's host, and the installation's UpdateHost when it names one
};

// The largest installer taken.
inline constexpr qint64 LargestInstaller = qint64{512} * 1024 * 1024;

// Fetches the installation file into the downloads folder (replacing an old copy) and hands it to
// the opener. Only an https address on one of the source's hosts, naming a package or archive the
// desktop installs, is fetched, and only a file matching the checksum (when one is given) is
// kept, and only whole: it is written under a temporary name and renamed. Every failure is shown as
// a message and logged with its reason, except a cancelled download, which whoever cancelled it
// reports; the program ends afterwards whatever happened, so nothing is returned.
void DownloadNewVersion(THttpClient& http, const NewVersionSource& source, const NewVersionPlace& place,
                        Interaction& ask, ReportSink& log, const std::function<void(qint64, qint64)>& progress);

// The file name the installation file is saved under: the last part of the address's path.
// Empty when there is none that could safely name a file in the downloads folder.
QString InstallerFileName(const QString& address);

// Why the program will not fetch its new version from address, or empty when it may: the address
// must be https, on one of hosts, without credentials, and name a package or archive type that
// the desktop installs (never a program, script or launcher).
QString InstallerAddressRefusal(const QString& address, const QStringList& hosts);
// Why url's host is none of hosts, or empty when it is one of them.
QString InstallerHostRefusal(const QUrl& url, const QStringList& hosts);
