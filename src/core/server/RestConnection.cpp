/*
 * Holds the server address and credentials and sends requests through FClient. FromInstallation
 * builds the network client and copies the address and credential fields from the installation
 * settings. Address joins scheme, host and port with the non-empty path parts. Send adds the JSON
 * Accept header, attaches a body only for POST, and adds basic credentials when a user name is
 * set.
 */
#include "server/RestConnection.h"

#include "config/InstallationSettings.h"

#include <QUrl>

namespace {

// Strips every leading and trailing slash, so "/api/" and "api" give the same segment and a part
// made only of slashes becomes empty.
QString WithoutSlashes(const QString& part)
{
    QString s = part;
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

} // namespace

TRestConnection::TRestConnection(NetOptions options)
    : FClient(std::move(options))
{
}

void TRestConnection::Configure(const InstallationSettings& settings)
{
    Protocol = settings.RestProtocol;
    Host = settings.RestHost;
    Port = settings.RestPort;
    UrlPath = settings.RestUrlPath;
    UserName = settings.RestUser;
    Password = settings.RestPassword;
}

std::unique_ptr<TRestConnection> TRestConnection::FromInstallation(const InstallationSettings& settings)
{
    auto connection = std::make_unique<TRestConnection>(NetOptions::FromInstallation(settings));
    connection->Configure(settings);
    return connection;
}

QString TRestConnection::Address(const QString& restPath) const
{
    QUrl root;
    root.setScheme(Protocol);
    root.setHost(Host);
    root.setPort(Port);
    QString base = root.toString(QUrl::FullyEncoded);
    // Example: UrlPath "/datasnap/", an empty Context and RestContext "rest" give the base, then
    // /datasnap/rest/, then restPath.
    for (const QString& part : {UrlPath, Context, RestContext}) {
        const QString trimmed = WithoutSlashes(part);
        if (!trimmed.isEmpty())
            base += QLatin1Char('/') + trimmed;
    }
    return base + QLatin1Char('/') + restPath;
}

HttpResponse TRestConnection::Send(const QByteArray& method, const QString& address, const QByteArray& jsonBody)
{
    HttpRequest request;
    request.Method = method;
    request.Url = address;
    request.Headers = {QByteArrayLiteral("Accept: application/json")};
    if (method == "POST") {
        request.Body = jsonBody;
        request.ContentType = QByteArrayLiteral("application/json");
    }
    if (!UserName.isEmpty())
        request.Credentials = BasicCredentials{UserName, Password};
    return FClient.Execute(request);
}
