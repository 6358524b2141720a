#pragma once

#include "net/NetOptions.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class CurlTransfer;

// The FTP client for uploads into the login directory of the vendor's FTP area. Transfers are
// always passive and binary. The login and the data are protected with TLS (explicit FTPS), with
// the same certificate checks as the web server, so the password never travels in the clear.
class TFtpClient {
public:
    explicit TFtpClient(NetOptions options = {});
    ~TFtpClient();
    TFtpClient(const TFtpClient&) = delete;
    TFtpClient& operator=(const TFtpClient&) = delete;

    NetOptions Options;
    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    // Upload progress, at most one report per 500 ms plus the last one.
    ProgressEvent OnWork;

    // Logs in; throws an ENetError type on failure (and is then not connected, with the reason
    // kept in LastError for callers that only report success or failure).
    void Connect();
    QString LastError;
    bool Connected() const { return FTransfer != nullptr; }
    // Ends the session (sending QUIT when the connection is still up); harmless when not connected.
    void Disconnect();
    // Stores `data` as `remoteName` in the login directory. The name must be a plain file name.
    void Put(const QByteArray& data, const QString& remoteName);

private:
    QUrl AddressOf(const QString& fileName) const;
    void Prepare(CurlTransfer& transfer, const QByteArray& url);

    std::unique_ptr<CurlTransfer> FTransfer;
    QByteArray FUser;
    QByteArray FPassword;
};
