#include "net/HttpClient.h"

#include "net/ConnectionPool.h"
#include "net/CurlTransfer.h"
#include "net/NetErrors.h"

#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace {

constexpr qint64 ReceiveProgressIntervalMs = 100;

struct Challenge {
    QByteArray Scheme;
    QString Realm;
};

struct Exchange {
    HttpResponse Response;
    Challenge Offered;
    CurlTransfer* Transfer = nullptr;
};

// Returning less than was offered ends the transfer: nothing beyond the limit is kept. A body
// whose length the server declared gets its room at once, when the request has a limit that the
// length is within, so a large download is not copied again each time it outgrows its buffer.
size_t CollectBody(char* data, size_t size, size_t count, void* target)
{
    auto* exchange = static_cast<Exchange*>(target);
    QByteArray& body = exchange->Response.Body;
    const auto bytes = static_cast<qsizetype>(size * count);
    if (!exchange->Transfer->WithinSizeLimit(body.size() + bytes))
        return 0;
    if (body.isEmpty()) {
        curl_off_t declared = -1;
        curl_easy_getinfo(exchange->Transfer->Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        const qint64 limit = exchange->Transfer->SizeLimit();
        if (declared > 0 && limit > 0 && declared <= limit)
            body.reserve(static_cast<qsizetype>(declared));
    }
    body.append(data, bytes);
    return size * count;
}

// Keeps the WWW-Authenticate challenge of the last response (headers of earlier responses in a
// redirect chain are dropped when a new status line arrives).
size_t CollectChallenge(char* data, size_t size, size_t count, void* target)
{
    auto* challenge = static_cast<Challenge*>(target);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        *challenge = {};
    } else if (line.toLower().startsWith("www-authenticate:") && challenge->Scheme.isEmpty()) {
        const QString value = QString::fromLatin1(line.mid(17)).trimmed();
        challenge->Scheme = value.section(QLatin1Char(' '), 0, 0).toLatin1().toLower();
        static const QRegularExpression realm(QStringLiteral("realm=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
        const auto match = realm.match(value);
        challenge->Realm = match.hasMatch() ? match.captured(1) : QString();
    }
    return size * count;
}

bool IsHttps(const QString& url)
{
    return QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

void CheckAddress(const QString& url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw ENetError(QStringLiteral("Ogiltig serveradress: %1").arg(RedactedUrl(url)));
    if (!parsed.userInfo().isEmpty())
        throw ENetError(QStringLiteral("Serveradressen får inte innehålla inloggningsuppgifter: %1").arg(RedactedUrl(url)));
}

Exchange Perform(const NetOptions& options, const ProgressEvent& progress, ConnectionPool& connections,
                 const HttpRequest& request, const QString& url, const std::optional<BasicCredentials>& credentials,
                 long authScheme)
{
    CurlTransfer transfer(options, ReceiveProgressIntervalMs, request.DeadlineMs > 0 ? request.DeadlineMs : options.DeadlineMs);
    transfer.SetProgress(progress);
    transfer.SetSizeLimit(request.MaxBodyBytes);
    CURL* h = transfer.Handle();
    curl_easy_setopt(h, CURLOPT_SHARE, connections.Share());
    Exchange exchange;
    exchange.Transfer = &transfer;
    const QByteArray userAgent = THttpClient::UserAgent();
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.constData());

    const QByteArray encodedUrl = QUrl(url).toEncoded();
    curl_easy_setopt(h, CURLOPT_URL, encodedUrl.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CollectChallenge);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange.Offered);

    QList<QByteArray> lines = {QByteArrayLiteral("Pragma: no-cache")};
    if (!request.ContentType.isEmpty())
        lines.append("Content-Type: " + request.ContentType);
    lines.append(request.Headers);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    for (const QByteArray& line : lines)
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    if (request.Method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.constData());
    } else if (request.Method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.Method.constData());
    }

    QByteArray user;
    QByteArray password;
    if (credentials) {
        user = credentials->UserName.toUtf8();
        password = credentials->Password.toUtf8();
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, authScheme);
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }

    transfer.Perform(url);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &exchange.Response.Status);
    char* effective = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    exchange.Response.Url = effective != nullptr ? QString::fromUtf8(effective) : url;
    return exchange;
}

} // namespace

THttpClient::THttpClient(NetOptions options)
    : Options(std::move(options))
    , Connections(std::make_shared<ConnectionPool>())
{
}

QByteArray THttpClient::UserAgent()
{
    return QByteArrayLiteral("PelkorLoader/" PELKOR_VERSION);
}

HttpResponse THttpClient::Execute(const HttpRequest& request)
{
    CheckAddress(request.Url);
    if (request.Credentials && !IsHttps(request.Url))
        throw ENetError(QStringLiteral("Inloggningsuppgifter skickas bara över https: %1").arg(RedactedUrl(request.Url)));
    Exchange first = Perform(Options, OnReceiveData, *Connections, request, request.Url, request.Credentials, CURLAUTH_BASIC);
    if (first.Response.Status != 401 || request.Credentials || !OnAuthEvent)
        return first.Response;
    if (!IsHttps(first.Response.Url))
        throw ENetError(QStringLiteral("Servern begär inloggning, men inloggningsuppgifter skickas bara krypterat: "
                                       "serverns adress måste börja med https:// (%1)")
                            .arg(RedactedUrl(first.Response.Url)));

    // The server asked: offer credentials once, to the address that asked, if the callback
    // gives any and the connection is encrypted.
    QString userName;
    QString password;
    bool abort = false;
    OnAuthEvent(AuthChallenge{first.Response.Url, first.Offered.Realm}, userName, password, abort);
    if (abort || userName.isEmpty())
        return first.Response;
    const long scheme = first.Offered.Scheme == "digest" ? CURLAUTH_DIGEST : CURLAUTH_BASIC;
    return Perform(Options, OnReceiveData, *Connections, request, first.Response.Url, BasicCredentials{userName, password}, scheme).Response;
}

QByteArray THttpClient::Get(const QString& url, qint64 maxBytes, int deadlineMs)
{
    HttpRequest request;
    request.Url = url;
    request.MaxBodyBytes = maxBytes;
    request.DeadlineMs = deadlineMs;
    HttpResponse response = Execute(request);
    if (response.Status >= 400) {
        const QString where = RedactedUrl(response.Url);
        if (response.Status == 401)
            throw EHttpError(401, QStringLiteral("Servern nekade åtkomst (HTTP 401): %1").arg(where));
        throw EHttpError(response.Status, QStringLiteral("Servern svarade med HTTP-status %1: %2").arg(response.Status).arg(where));
    }
    return response.Body;
}
