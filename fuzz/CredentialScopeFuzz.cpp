// Where the installation's credentials may go. The folder pairs are offered only to the web
// server's own origin over https, each pair only below its own folder; the REST service's login
// goes with every call, so a call's address must stay on the configured host whatever an
// argument or a setting holds.

#include "FuzzBytes.h"

#include "config/InstallationSettings.h"
#include "net/FolderCredentials.h"
#include "server/RestConnection.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in(data, size);
    InstallationSettings settings;
    settings.WebServer = QString::fromUtf8(in.Piece('\n'));
    settings.RestProtocol = QString::fromUtf8(in.Piece('\n'));
    settings.RestHost = QString::fromUtf8(in.Piece('\n'));
    settings.RestPort = in.Piece('\n').toInt();
    settings.RestUrlPath = QString::fromUtf8(in.Piece('\n'));
    settings.RestUser = QStringLiteral("rest");
    settings.PelkorUser = QStringLiteral("pelkor");
    settings.QuibbelUser = QStringLiteral("quibbel");
    const QString url = QString::fromUtf8(in.Piece('\n'));
    const QString argument = QString::fromUtf8(in.Rest());

    if (const auto given = FolderCredentialsFor(url, settings.WebServer, settings)) {
        const QUrl target(url);
        const QUrl server(settings.WebServer);
        if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
            || target.host().compare(server.host(), Qt::CaseInsensitive) != 0 || target.port(443) != server.port(443))
            std::abort();
        const QString folder = given->UserName == QLatin1String("pelkor") ? QStringLiteral("/pelkor/") : QStringLiteral("/quibbel/");
        if (!target.path().contains(folder))
            std::abort();
    }

    TRestConnection rest;
    rest.Configure(settings);
    const QString address = rest.Address(QStringLiteral("TServerMethods1/ReverseGeo/")
                                         + QString::fromLatin1(QUrl::toPercentEncoding(argument)));
    const QUrl call(address);
    QUrl configured;
    configured.setHost(settings.RestHost);
    if (call.isValid() && !call.host().isEmpty() && call.host().compare(configured.host(), Qt::CaseInsensitive) != 0)
        std::abort();
    return 0;
}
