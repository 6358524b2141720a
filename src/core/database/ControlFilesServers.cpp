/*
 * Links the device object to its servers. The HTTP client's credential requests are answered from
 * the folder credentials for the requested URL, and FTP sessions use the installation's host and
 * port. The database date is read through a REST client. InstallAuthEvent has to run before an
 * HTTP request that relies on that handler.
 */
#include "device/VigilnavPelkor.h"

#include "net/FolderCredentials.h"
#include "net/FtpClient.h"
#include "net/HttpClient.h"
#include "net/NetErrors.h"
#include "server/ClientClassesUnit1.h"

void TVigilPelkor::NetHTTPClient1AuthEvent(const QString& url, QString& userName, QString& password, bool& abort) const
{
    Q_UNUSED(abort);
    // With no credentials for the URL, userName and password stay as the client passed them and
    // abort is never set.
    const auto credentials = FolderCredentialsFor(url, WebServer, Installation);
    if (!credentials)
        return;
    userName = credentials->UserName;
    password = credentials->Password;
}

void TVigilPelkor::InstallAuthEvent()
{
    if (Http == nullptr)
        return;
    // Assigning replaces any earlier handler, so repeated calls leave one. The lambda holds this,
    // so the object must outlive the client's use of it.
    Http->OnAuthEvent = [this](const AuthChallenge& challenge, QString& userName, QString& password, bool& abort) {
        NetHTTPClient1AuthEvent(challenge.Url, userName, password, abort);
    };
}

bool TVigilPelkor::ConnectFTP(const QByteArray& login, const QByteArray& pw)
{
    if (ftp == nullptr)
        return false;
    // An earlier session is dropped first, so the new login never reuses an old connection.
    ftp->Disconnect();
    const InstallationSettings& settings = Installation;
    ftp->Host = settings.FtpHost;
    ftp->Port = settings.FtpPort;
    ftp->Username = QString::fromUtf8(login);
    ftp->Password = QString::fromUtf8(pw);
    try {
        ftp->Connect();
    } catch (const ENetError&) {
        ftp->Disconnect();
        return false;
    }
    return ftp->Connected();
}

bool TVigilPelkor::ConnectQuibbel()
{
    return ConnectFTP(Installation.QuibbelUser.toUtf8(), Installation.QuibbelPassword.toUtf8());
}

QDateTime TVigilPelkor::DatabaseDate()
{
    if (Rest == nullptr)
        return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
    TServerMethods1Client client(Rest);
    return client.DatabaseDate();
}
