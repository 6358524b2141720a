/*
 * Sends HTTP and HTTPS requests through libcurl and collects each response in memory. Execute
 * checks the address and runs Perform once. Perform builds one CurlTransfer and hands a single
 * Exchange to both callbacks. CollectHeaders tracks status lines, the WWW-Authenticate challenge
 * and each Location hop, and aborts a hop that is to be refused. CollectBody keeps the body within
 * the size limit. On a 401 with no preset credentials, Execute asks OnAuthEvent once and repeats
 * the request at the address that asked. Get turns statuses from 400 up into EHttpError.
 */
#include "net/HttpClient.h"

#include "net/ConnectionPool.h"
#include "net/CurlTransfer.h"
#include "net/NetErrors.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace {

// Handed to each CurlTransfer in Perform together with the receive progress callback.
constexpr qint64 ReceiveProgressIntervalMs = 100;

// Scheme is the first word of the challenge, lowercased, so 'Digest realm="x"' yields "digest".
// Execute picks CURLAUTH_DIGEST only for that exact value.
struct Challenge {
    QByteArray Scheme;
    QString Realm;
};

// The hops of a redirect chain as the response headers show them, and the first one refused.
struct Redirects {
    // Relative Location values are resolved against this address, and it advances with each hop
    // that is followed.
    QUrl Current;
    // Taken from the latest status line; it stays 0 until one arrives or when the code cannot be
    // parsed.
    long Status = 0;
    // Points at the request's RedirectRefusal, so the request must outlive the transfer; a null
    // pointer or an empty function means follow.
    const std::function<QString(const QUrl&)>* Rule = nullptr;
    // These three are filled only for a refused hop. A non-empty Reason is how Perform tells a
    // refused redirect from any other transport failure.
    QString RefusedFrom;
    QString RefusedTo;
    QString Reason;
};

// Perform passes this object's address as both WRITEDATA and HEADERDATA, so it must stay in place
// while the transfer runs. Transfer points at Perform's local CurlTransfer.
struct Exchange {
    HttpResponse Response;
    Challenge Offered;
    Redirects Hops;
    CurlTransfer* Transfer = nullptr;
};

// FollowRedirect acts on a Location header only after one of these statuses; a Location under 300
// or 304 is ignored.
bool IsFollowedStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Why a redirect to `to` is not followed, empty when it is.
QString RedirectRefusal(const QUrl& to, const std::function<QString(const QUrl&)>* rule)
{
    if (to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QCoreApplication::translate("HttpClient", "programmet följer bara hänvisningar till https-adresser");
    return rule != nullptr && *rule ? (*rule)(to) : QString();
}

// Returning less than was offered ends the transfer: nothing beyond the limit is kept. A body
// whose length the server declared gets its room at once, when the request has a limit that the
// length is within, so a large download is not copied again each time it outgrows its buffer.
size_t CollectBody(char* data, size_t size, size_t count, void* target)
{
    // WithinSizeLimit is asked about the total after this chunk. With a 4 MiB limit and 4 MiB
    // minus 10 bytes already held, a 16-byte chunk returns 0 and libcurl stops.
    auto* exchange = static_cast<Exchange*>(target);
    QByteArray& body = exchange->Response.Body;
    const auto bytes = static_cast<qsizetype>(size * count);
    if (!exchange->Transfer->WithinSizeLimit(body.size() + bytes))
        return 0;
    // Only the first chunk reserves room. A declared length of 2 MiB under a 4 MiB limit reserves
    // 2 MiB. An unknown length (-1), a limit of 0, or a 10 MiB length over a 4 MiB limit reserves
    // nothing.
    if (body.isEmpty()) {
        curl_off_t declared = -1;
        curl_easy_getinfo(exchange->Transfer->Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        const qint64 limit = exchange->Transfer->SizeLimit();
        if (declared > 0 && limit > 0 && declared <= limit)
            body.reserve(static_cast<qsizetype>(declared));
    }
    body.append(data, bytes);
    // Returning the full count tells libcurl that every byte was taken.
    return size * count;
}

// Follows the redirect chain hop by hop and ends the transfer (by taking less than offered) at a
// hop that is not to be followed, before anything is asked of the address it names.
bool FollowRedirect(Redirects& hops, const QByteArray& line)
{
    // For "HTTP/1.1 302 Found" the second space-separated field gives 302; "HTTP/2 301" gives 301
    // the same way.
    if (line.startsWith("HTTP/")) {
        hops.Status = line.split(' ').value(1).toLong();
        return true;
    }
    if (!IsFollowedStatus(hops.Status) || !line.toLower().startsWith("location:"))
        return true;
    const QUrl to = hops.Current.resolved(QUrl::fromEncoded(line.mid(9).trimmed()));
    const QString reason = RedirectRefusal(to, hops.Rule);
    if (reason.isEmpty()) {
        hops.Current = to;
        return true;
    }
    // Both addresses are redacted before they can reach an error text.
    hops.RefusedFrom = RedactedUrl(hops.Current.toString());
    hops.RefusedTo = RedactedUrl(to.toString());
    hops.Reason = reason;
    // False makes CollectHeaders return 0, which aborts the transfer before the refused address is
    // contacted.
    return false;
}

// Keeps the WWW-Authenticate challenge of the last response (headers of earlier responses in a
// redirect chain are dropped when a new status line arrives) and watches the redirects.
size_t CollectHeaders(char* data, size_t size, size_t count, void* target)
{
    // libcurl calls this once per header line, including each status line and the empty line that
    // ends a header block.
    auto* exchange = static_cast<Exchange*>(target);
    Challenge* challenge = &exchange->Offered;
    // trimmed() drops the trailing CRLF, so the prefix tests and mid() offsets see the bare line.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // The redirect check comes first, so a refused hop is aborted before anything else of the line
    // is recorded.
    if (!FollowRedirect(exchange->Hops, line))
        return 0;
    // Each new status line clears the challenge, so only the last response's header counts.
    if (line.startsWith("HTTP/")) {
        *challenge = {};
    } else if (line.toLower().startsWith("www-authenticate:") && challenge->Scheme.isEmpty()) {
        const QString value = QString::fromLatin1(line.mid(17)).trimmed();
        challenge->Scheme = value.section(QLatin1Char(' '), 0, 0).toLatin1().toLower();
        // Compiled once. For 'Basic realm="files"' it captures "files"; with no realm attribute,
        // Realm stays empty.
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
    // The request's own deadline wins when it is positive; otherwise the client's DeadlineMs
    // applies.
    CurlTransfer transfer(options, ReceiveProgressIntervalMs, request.DeadlineMs > 0 ? request.DeadlineMs : options.DeadlineMs);
    transfer.SetProgress(progress);
    // Set before the transfer starts, because CollectBody consults it from the first chunk.
    transfer.SetSizeLimit(request.MaxBodyBytes);
    CURL* h = transfer.Handle();
    // Joining the pool's share handle lets requests that use the same pool reuse connections.
    curl_easy_setopt(h, CURLOPT_SHARE, connections.Share());
    Exchange exchange;
    exchange.Transfer = &transfer;
    exchange.Hops.Current = QUrl(url);
    exchange.Hops.Rule = &request.RedirectRefusal;
    const QByteArray userAgent = THttpClient::UserAgent();
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.constData());

    const QByteArray encodedUrl = QUrl(url).toEncoded();
    curl_easy_setopt(h, CURLOPT_URL, encodedUrl.constData());
    // The start may be http or https, while libcurl itself follows at most 5 hops and only to
    // https. The header callback adds the caller's rule on top of that.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CollectHeaders);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    // Every encoding libcurl can decode is offered; the body arrives decoded.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

    QList<QByteArray> lines = {QByteArrayLiteral("Pragma: no-cache")};
    if (!request.ContentType.isEmpty())
        lines.append("Content-Type: " + request.ContentType);
    lines.append(request.Headers);
    // Each append hands the list over and takes back the head it returns. The deleter frees the
    // list however Perform exits.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    for (const QByteArray& line : lines)
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    // POST sends Body with an explicit size, so the body may contain zero bytes. Any method other
    // than GET is sent as a custom verb with no body attached here.
    if (request.Method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        // libcurl does not copy POSTFIELDS, so request.Body is read in place until the transfer
        // ends.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.constData());
    } else if (request.Method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.Method.constData());
    }

    QByteArray user;
    QByteArray password;
    if (credentials) {
        user = credentials->UserName.toUtf8();
        password = credentials->Password.toUtf8();
        // authScheme is CURLAUTH_BASIC for preset credentials and follows the server's challenge
        // on the retry from Execute.
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, authScheme);
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }

    try {
        transfer.Perform(url);
    } catch (const ENetError&) {
        // An abort from FollowRedirect surfaces as an ENetError. Only when a hop was refused is it
        // replaced with ERedirectRefused; any other failure is rethrown unchanged.
        if (exchange.Hops.Reason.isEmpty())
            throw;
        throw ERedirectRefused(QCoreApplication::translate("HttpClient", "Servern hänvisade vidare från %1 till %2, "
                                                                         "men hänvisningen följdes inte: %3")
                                   .arg(exchange.Hops.RefusedFrom, exchange.Hops.RefusedTo, exchange.Hops.Reason));
    }
    // The status and effective URL are those of the last hop. The URL falls back to the requested
    // address if libcurl reports none.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &exchange.Response.Status);
    char* effective = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    exchange.Response.Url = effective != nullptr ? QString::fromUtf8(effective) : url;
    return exchange;
}

} // namespace

// Each client starts with a pool of its own until ShareConnectionsWith replaces it.
THttpClient::THttpClient(NetOptions options)
    : Options(std::move(options))
    , Connections(std::make_shared<ConnectionPool>())
{
}

QByteArray THttpClient::UserAgent()
{
    // The build's version string is joined to the literal at compile time.
    return QByteArrayLiteral("PelkorLoader/" PELKOR_VERSION);
}

HttpResponse THttpClient::Execute(const HttpRequest& request)
{
    CheckAddress(request.Url);
    // Preset credentials are refused for plain http before anything is sent.
    if (request.Credentials && !IsHttps(request.Url))
        throw ENetError(QStringLiteral("Inloggningsuppgifter skickas bara över https: %1").arg(RedactedUrl(request.Url)));
    Exchange first = Perform(Options, OnReceiveData, *Connections, request, request.Url, request.Credentials, CURLAUTH_BASIC);
    // The first response is final unless it is a 401, no credentials were preset and a callback is
    // set.
    if (first.Response.Status != 401 || request.Credentials || !OnAuthEvent)
        return first.Response;
    // The effective address after redirects is checked, not the requested one, because the retry
    // goes there.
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
    // An empty user name declines just as abort does, and the 401 response is returned.
    if (abort || userName.isEmpty())
        return first.Response;
    const long scheme = first.Offered.Scheme == "digest" ? CURLAUTH_DIGEST : CURLAUTH_BASIC;
    // The retry starts at the address that answered 401 and offers the credentials with the scheme
    // chosen above.
    return Perform(Options, OnReceiveData, *Connections, request, first.Response.Url, BasicCredentials{userName, password}, scheme).Response;
}

void THttpClient::ShareConnectionsWith(const THttpClient& other)
{
    // The previous pool is released once no client holds it any longer.
    Connections = other.Connections;
}

QByteArray THttpClient::Get(const QString& url, qint64 maxBytes, int deadlineMs)
{
    HttpRequest request;
    request.Url = url;
    request.MaxBodyBytes = maxBytes;
    request.DeadlineMs = deadlineMs;
    return Get(request);
}

QByteArray THttpClient::Get(const HttpRequest& request)
{
    HttpResponse response = Execute(request);
    // Statuses below 400 return the body, including any 3xx that libcurl did not follow. A 401
    // gets its own message, and every error carries its status.
    if (response.Status >= 400) {
        const QString where = RedactedUrl(response.Url);
        if (response.Status == 401)
            throw EHttpError(401, QStringLiteral("Servern nekade åtkomst (HTTP 401): %1").arg(where));
        throw EHttpError(response.Status, QStringLiteral("Servern svarade med HTTP-status %1: %2").arg(response.Status).arg(where));
    }
    return response.Body;
}
