#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Settings of the installation, not user data: where the vendor's server is, the credentials for
// its protected parts, and where the device adapters appear. Secrets live only here and are never
// logged or shown.
struct InstallationSettings {
    // [Server]
    QString WebServer;
    QString RestProtocol = QStringLiteral("https");
    QString RestHost;
    int RestPort = 443;
    QString RestUrlPath = QStringLiteral("api/Server.dll");
    QString RestUser;
    QString RestPassword;
    QString CaFile;
    // How long one request, and one database archive or installer download, may take in all.
    int RequestDeadlineSeconds = 120;
    int ArchiveDeadlineSeconds = 1800;
    // Where the program's new version may come from besides the web server's own host.
    QString UpdateHost;
    // [Folders]
    QString PelkorUser;
    QString PelkorPassword;
    QString QuibbelUser;
    QString QuibbelPassword;
    // [Ftp]
    QString FtpHost;
    int FtpPort = 21;
    // [Device]
    QString FactoryPin;
    QString SysfsRoot = QStringLiteral("/sys");
    QString DevRoot = QStringLiteral("/dev");
    // Where the connection checks read the process table, and the root under which they find
    // udev's rules and database (run/udev/data).
    QString ProcRoot = QStringLiteral("/proc");
    QString SystemRoot = QStringLiteral("/");
    // [Kml]
    QString KmlIconUrl;

    // The file these settings came from; empty when none was found and the defaults apply.
    QString SourceFile;

    // Finds the file: the explicit path, else $PELKORLOADER_INSTALLATION, else
    // $XDG_CONFIG_HOME/pelkorloader/installation.ini (~/.config when unset), else
    // /etc/pelkorloader/installation.ini. An explicit path that does not exist is an error.
    static QString Locate(const QString& explicitPath);
    // The files Locate looks at without an explicit path, in its order ($PELKORLOADER_INSTALLATION
    // only when set).
    static QStringList Places();
    // The user's own place: $XDG_CONFIG_HOME/pelkorloader/installation.ini.
    static QString UserPlace();
    // The example installation file shipped with the program (beside an installed program's
    // documentation, else the system's).
    static QString ExampleFile();
    // Reads the file at Locate(explicitPath); missing keys keep their defaults. Throws
    // InstallationError when an explicitly named file cannot be read.
    static InstallationSettings Load(const QString& explicitPath = {});
    // Reads one file.
    static InstallationSettings FromFile(const QString& path);

    // A clear error naming the file and the key when a setting a flow needs is empty.
    void Require(const QString& section, const QString& key, const QString& value) const;
    // True when the file holds a secret and others than the owner may read it; a file owned by
    // root may be readable by its group, the users it is shared with.
    bool SecretsReadableByOthers() const;
};

class InstallationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
