/*
 * Picks basic credentials by folder, only for https addresses on the configured web server, and
 * none anywhere else.
 */
#include "net/FolderCredentials.h"

#include "config/InstallationSettings.h"

#include <QUrl>

namespace {

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(443) == b.port(443);
}

} // namespace

std::optional<BasicCredentials> FolderCredentialsFor(const QString& url, const QString& webServer,
                                                     const InstallationSettings& settings)
{
    const QUrl target(url);
    const QUrl server(webServer);
    if (!target.isValid() || target.scheme().toLower() != QLatin1String("https") || !SameOrigin(target, server))
        return std::nullopt;
    const QString path = target.path();
    // "/pelkor/" is tested first, so a path holding both folders gets that pair; an empty user
    // name passes on to the next test.
    if (path.contains(QLatin1String("/pelkor/")) && !settings.PelkorUser.isEmpty())
        return BasicCredentials{settings.PelkorUser, settings.PelkorPassword};
    if (path.contains(QLatin1String("/quibbel/")) && !settings.QuibbelUser.isEmpty())
        return BasicCredentials{settings.QuibbelUser, settings.QuibbelPassword};
    return std::nullopt;
}
