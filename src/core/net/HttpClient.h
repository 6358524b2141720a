#pragma once

#include "net/NetOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ConnectionPool;

struct BasicCredentials {
    QString UserName;
    QString Password;
};

// A server's request for authentication, as the authentication callback sees it.
struct AuthChallenge {
    QString Url;   // the address that answered 401
    QString Realm; // from WWW-Authenticate, may be empty
};

// Fills in user name and password to answer a challenge, or leaves them empty to decline.
// Setting `abort` declines as well.
using AuthEvent = std::function<void(const AuthChallenge& challenge, QString& userName, QString& password, bool& abort)>;

// What a request takes when its caller names no limit: control files, notices and service answers
// are a few KiB.
constexpr qint64 DefaultMaxBodyBytes = 4 * 1024 * 1024;

struct HttpRequest {
    QByteArray Method = QByteArrayLiteral("GET");
    QString Url;
    QByteArray Body;
    QByteArray ContentType;
    QList<QByteArray> Headers;
    // Sent with the first request (the REST service expects them at once); otherwise credentials
    // are offered only in answer to a challenge, through OnAuthEvent.
    std::optional<BasicCredentials> Credentials;
    // A longer body ends the transfer with ETransferTooLarge.
    qint64 MaxBodyBytes = DefaultMaxBodyBytes;
    // Not finished within this many milliseconds: ETransferTooSlow. 0: the client's DeadlineMs.
    int DeadlineMs = 0;
    // Why a redirect to target is not followed, or empty to follow it. Redirects to anything but
    // https are never followed, whatever this says.
    std::function<QString(const QUrl& target)> RedirectRefusal;
};

struct HttpResponse {
    long Status = 0;
    QByteArray Body;
    QString Url; // where the answer came from, after redirects
};

// The HTTP(S) client of the program. Every request carries "Pragma: no-cache" and names the
// program as its user agent and offers every content encoding libcurl decodes; redirects are
// followed to https addresses only, and a refused one ends the request with ERedirectRefused. Credentials travel
// only over https and are never put into an address, a log line or an error text; a server that
// asks for them over plain http gets an error that says so.
class THttpClient {
public:
    explicit THttpClient(NetOptions options = {});

    NetOptions Options;
    // Called when a server answers 401; without it no credentials are offered.
    AuthEvent OnAuthEvent;
    // Receive progress, at most one report per 100 ms plus the last one.
    ProgressEvent OnReceiveData;

    // "PelkorLoader/<version>".
    static QByteArray UserAgent();

    // GET into memory, at most maxBytes, within deadlineMs (0: Options.DeadlineMs). Throws
    // EHttpError for an error status, other ENetError types for transport failures.
    QByteArray Get(const QString& url, qint64 maxBytes = DefaultMaxBodyBytes, int deadlineMs = 0);
    // The same for a request of any kind.
    QByteArray Get(const HttpRequest& request);
    // Any request; an error status is returned, not thrown. Transport failures throw.
    HttpResponse Execute(const HttpRequest& request);

    // From now on this client keeps its connections with other's: requests of both to one server
    // go over the same connection.
    void ShareConnectionsWith(const THttpClient& other);

private:
    // Kept between requests (net/ConnectionPool.h); copies of a client share it.
    std::shared_ptr<ConnectionPool> Connections;
};
