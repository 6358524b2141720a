#pragma once

#include "net/HttpClient.h"

#include <QString>

#include <memory>

struct InstallationSettings;

// The one connection to the vendor's REST service (DSRestConnection1 of the main window), shared
// by every call. The user name and password travel as HTTP basic authentication, only over https,
// and are never shown or logged.
class TRestConnection {
public:
    explicit TRestConnection(NetOptions options = {});

    QString Protocol = QStringLiteral("https");
    QString Host;
    int Port = 443;
    QString UrlPath = QStringLiteral("api/Server.dll");
    QString Context = QStringLiteral("datasnap/");
    QString RestContext = QStringLiteral("rest/");
    QString UserName;
    QString Password;

    // Takes protocol, host, port, URL path and credentials from the installation's [Server].
    void Configure(const InstallationSettings& settings);
    // A connection set up from the installation's [Server] settings, trusting its CaFile.
    static std::unique_ptr<TRestConnection> FromInstallation(const InstallationSettings& settings);

    // The address of a path below the REST context, e.g. "TServerMethods1/DatabaseDate".
    QString Address(const QString& restPath) const;
    // Sends one request; an error status is returned, transport failures throw ENetError types.
    HttpResponse Send(const QByteArray& method, const QString& address, const QByteArray& jsonBody);
    // The calls go over the connections web keeps, where both speak to one server.
    void ShareConnectionsWith(const THttpClient& web) { FClient.ShareConnectionsWith(web); }

private:
    THttpClient FClient;
};
