#pragma once

#include "VendorTypes.h"

#include <QList>
#include <QString>

#include <memory>

namespace vendorsim {

struct VendorOptions {
    // The working folder: "www" is served, "upload" receives FTP uploads, "ca.pem" is the
    // authority clients trust, "installation.ini" the settings that point the program here.
    QString Folder;
    // Each pair left empty gets a random one at start.
    Credentials Rest;
    Credentials Pelkor;
    Credentials Quibbel; // the "quibbel/" folder and the FTP login
    QString RestUrlPath = QStringLiteral("api/Server.dll");
};

// A stand-in for the vendor's servers on 127.0.0.1, on free ports: the web server over HTTPS
// (files of www/, with "pelkor/" and "quibbel/" behind basic authentication), the REST service
// on the same port, and the FTP area. Every request is recorded.
class VendorServer {
public:
    explicit VendorServer(VendorOptions options);
    ~VendorServer();
    VendorServer(const VendorServer&) = delete;
    VendorServer& operator=(const VendorServer&) = delete;

    // Makes the folders, the certificates and the CA file, and starts listening. Throws
    // std::runtime_error when it cannot.
    void Start();
    void Stop();

    const VendorOptions& Options() const;
    quint16 HttpsPort() const;
    quint16 FtpPort() const;
    QString WebServer() const; // "https://127.0.0.1:<port>/"
    QString DataFolder() const;
    QString UploadFolder() const;
    QString CaFile() const;

    // The installation settings for this server, passwords included.
    QString InstallationIni() const;
    // The same with every password replaced by "***", for showing.
    QString InstallationIniForDisplay() const;
    // Writes InstallationIni() to <Folder>/installation.ini, readable by the owner only.
    QString WriteInstallation() const;

    void SetRestData(const RestData& data);
    RestData CurrentRestData() const;
    // Misbehaves on one decoded request path, e.g. "/pelkor.txt" or
    // "/api/Server.dll/datasnap/rest/TServerMethods1/DatabaseDate".
    void SetFault(const QString& path, const Fault& fault);
    // Also answers, with 503, the requests a Stall holds, and returns once they have been let go.
    void ClearFaults();
    // How many requests a Stall fault holds unanswered right now (a stalled request is recorded
    // only once it ends).
    int StalledRequests() const;

    QList<RecordedCall> Calls() const;
    void ClearCalls();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vendorsim
