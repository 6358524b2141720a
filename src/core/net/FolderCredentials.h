#pragma once

#include "net/HttpClient.h"

#include <QString>

#include <optional>

struct InstallationSettings;

// Which credentials the web server gets when it asks for them at `url`: the database folder pair
// under "/pelkor/", the second-family pair under "/quibbel/", and nothing for any other address,
// for an address that is not https, or for one that is not on the web server `webServer`.
std::optional<BasicCredentials> FolderCredentialsFor(const QString& url, const QString& webServer,
                                                     const InstallationSettings& settings);
