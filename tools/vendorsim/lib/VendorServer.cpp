#include "VendorServer.h"

#include "DataFolder.h"
#include "FtpServer.h"
#include "RestService.h"
#include "SafePath.h"
#include "TlsIdentity.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <optional>
#include <stdexcept>
#include <thread>

namespace vendorsim {

namespace {

// A stalled request is answered after at most five minutes even if nothing releases it.
constexpr auto LongestStall = std::chrono::minutes(5);

QString RandomText(int length)
{
    // The alphabet has none of I, O, l, 0 or 1.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(static_cast<int>(QRandomGenerator::system()->bounded(alphabet.size())));
    return text;
}

// Only empty fields are filled, so credentials given in the options are kept. For example, an
// empty REST user becomes "rest-" plus four random characters.
void FillIn(Credentials& credentials, const QString& prefix)
{
    if (credentials.User.isEmpty())
        credentials.User = prefix + RandomText(4);
    if (credentials.Password.isEmpty())
        credentials.Password = RandomText(20);
}

// The user who authenticated, or nothing when the header is missing or the pair is wrong.
std::optional<QString> BasicUser(const httplib::Request& req, const Credentials& expected)
{
    // A missing header reads as empty and fails the "Basic " check.
    const QByteArray header = QByteArray::fromStdString(req.get_header_value("Authorization"));
    if (!header.startsWith("Basic "))
        return std::nullopt;
    // Any invalid Base64 rejects the header. The text after the first ":" is the password, and it
    // may itself contain colons.
    const auto result = QByteArray::fromBase64Encoding(header.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& decoded = result.decoded;
    const qsizetype colon = decoded.indexOf(':');
    if (!result || colon < 0)
        return std::nullopt;
    const QString user = QString::fromUtf8(decoded.left(colon));
    const QString password = QString::fromUtf8(decoded.mid(colon + 1));
    // An empty expected user refuses every pair.
    if (expected.User.isEmpty() || user != expected.User || password != expected.Password)
        return std::nullopt;
    return user;
}

// Sets 401 with a Basic challenge that asks for UTF-8.
void Challenge(httplib::Response& res, const char* realm, const char* contentType, const std::string& body)
{
    res.status = 401;
    res.set_header("WWW-Authenticate", std::string("Basic realm=\"") + realm + "\", charset=\"UTF-8\"");
    res.set_content(body, contentType);
}

std::string ContentType(const QString& path)
{
    // The suffix is lower-cased, so "LIST.TXT" is served as text/plain in windows-1252. Unknown
    // suffixes get application/octet-stream.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=windows-1252";
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("zip"))
        return "application/zip";
    return "application/octet-stream";
}

} // namespace

// Holds all server state. Handler threads read Rest and Faults under Mutex, while the stall
// bookkeeping uses StallMutex and StallWake.
struct VendorServer::Impl {
    VendorOptions Options;
    std::optional<TlsIdentity> Identity;
    std::unique_ptr<httplib::SSLServer> Https;
    std::thread HttpsThread;
    std::unique_ptr<FtpServer> Ftp;
    quint16 HttpsPort = 0;
    quint16 FtpPort = 0;
    CallLog Log;

    mutable std::mutex Mutex;
    RestData Rest;
    QMap<QString, Fault> Faults;

    mutable std::mutex StallMutex;
    std::condition_variable StallWake;
    bool Stopping = false;
    // Moved on by ClearFaults, which lets the requests held so far go.
    int StallRound = 0;
    // The number of requests currently held in a stall.
    int Stalled = 0;

    QString DataFolder() const { return Options.Folder + QStringLiteral("/www"); }
    QStringList RestPrefix() const
    {
        // With an empty RestUrlPath this gives ["datasnap","rest"]. With "/api" it gives
        // ["api","datasnap","rest"].
        return (Options.RestUrlPath + QStringLiteral("/datasnap/rest")).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }

    void Handle(const httplib::Request& req, httplib::Response& res)
    {
        RecordedCall call;
        call.Service = QStringLiteral("HTTP");
        call.Verb = QString::fromStdString(req.method);
        call.Method = call.Verb;
        // Only whether Authorization was sent is logged; the header itself is kept out of the
        // copied headers below.
        call.AuthorizationSent = req.has_header("Authorization");
        call.ClientPort = req.remote_port;
        for (const auto& [name, value] : req.headers) {
            const QString key = QString::fromStdString(name).toLower();
            if (key != QLatin1String("authorization"))
                call.Headers.insert(key, QString::fromStdString(value));
        }
        const QByteArray target = QByteArray::fromStdString(req.target);
        // The query string is cut off, and only the path part is decoded and matched.
        const QByteArray rawPath = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        const std::optional<QString> path = DecodedRequestPath(rawPath);
        // A path that cannot be decoded is still logged, in its raw form.
        call.Path = path ? *path : QString::fromUtf8(rawPath);
        if (!path) {
            res.status = 400;
            res.set_content("Bad Request", "text/plain");
        } else if (const auto fault = FaultFor(*path)) {
            ApplyFault(*fault, res);
        } else if (const QStringList segments = path->split(QLatin1Char('/')).mid(1);
                   segments.mid(0, RestPrefix().size()) == RestPrefix()) {
            HandleRest(req, segments.mid(RestPrefix().size()), res, call);
        } else {
            HandleFile(req, *path, res, call);
        }
        // The status is taken after the response is built, so faults and challenges are logged
        // with their real status.
        call.Status = res.status;
        Log.Add(call);
    }

    std::optional<Fault> FaultFor(const QString& path) const
    {
        std::lock_guard lock(Mutex);
        const auto found = Faults.constFind(path);
        // A copy is returned, so the fault stays valid after the lock is released.
        return found == Faults.cend() ? std::nullopt : std::optional<Fault>(*found);
    }

    void ApplyFault(const Fault& fault, httplib::Response& res)
    {
        switch (fault.What) {
        case Fault::Status:
            // For 401 the challenge adds the WWW-Authenticate header. The body set after it
            // replaces the challenge's body.
            if (fault.StatusCode == 401)
                Challenge(res, "vendor", "text/plain", "Unauthorized");
            res.status = fault.StatusCode;
            res.set_content("Server error", "text/plain");
            break;
        case Fault::Body:
            res.status = 200;
            res.set_content(fault.Content.toStdString(), "application/json");
            break;
        case Fault::CutShort: {
            const std::string content = fault.Content.toStdString();
            // The declared length is the whole content, but only half of it is written before the
            // provider returns false. For 10 bytes, 5 are sent and the transfer is broken off.
            res.set_content_provider(content.size(), "application/octet-stream",
                                     [content](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(content.data(), content.size() / 2);
                                         return false;
                                     });
            break;
        }
        case Fault::Redirect:
            res.set_redirect(fault.Content.toStdString(), 302);
            break;
        case Fault::Stall: {
            // The request is counted before it waits and uncounted after, both under StallMutex.
            std::unique_lock lock(StallMutex);
            ++Stalled;
            // The wait ends when the round moves past the one seen here, when Stopping is set, or
            // after LongestStall.
            const int round = StallRound;
            StallWake.wait_for(lock, LongestStall, [this, round] { return Stopping || StallRound != round; });
            --Stalled;
            // Wakes ClearFaults, which waits for Stalled to reach zero.
            StallWake.notify_all();
            res.status = 503;
            break;
        }
        }
    }

    void HandleRest(const httplib::Request& req, const QStringList& segments, httplib::Response& res, RecordedCall& call)
    {
        call.Service = QStringLiteral("REST");
        // The arguments are what follows the class and method names.
        call.Arguments = segments.mid(2);
        call.Body = QByteArray::fromStdString(req.body);
        const std::optional<QString> user = BasicUser(req, Options.Rest);
        if (!user) {
            // A refused call still logs the method name it named.
            call.Method = segments.value(1);
            Challenge(res, "REST", "application/json", R"({"error":"authentication required"})");
            return;
        }
        call.User = *user;
        // AnswerRest works on a copy of the REST data taken under the lock, so SetRestData can run
        // in the meantime.
        const RestAnswer answer = AnswerRest(QByteArray::fromStdString(req.method), segments, call.Body, CurrentRest());
        call.Method = answer.Method;
        res.status = answer.Status;
        if (!answer.Allow.isEmpty())
            res.set_header("Allow", answer.Allow.toStdString());
        res.set_content(answer.Json.toStdString(), "application/json");
    }

    void HandleFile(const httplib::Request& req, const QString& path, httplib::Response& res, RecordedCall& call)
    {
        if (req.method != "GET" && req.method != "HEAD") {
            res.status = 405;
            res.set_header("Allow", "GET, HEAD");
            res.set_content("Method Not Allowed", "text/plain");
            return;
        }
        // The first path segment decides the protection, case-insensitively: "/Pelkor/x.zip" needs
        // the Pelkor credentials.
        const QString folder = path.section(QLatin1Char('/'), 1, 1).toLower();
        const Credentials* protection = folder == QLatin1String("pelkor") ? &Options.Pelkor
            : folder == QLatin1String("quibbel")                          ? &Options.Quibbel
                                                                          : nullptr;
        if (protection != nullptr) {
            const std::optional<QString> user = BasicUser(req, *protection);
            if (!user) {
                Challenge(res, folder == QLatin1String("pelkor") ? "pelkor" : "quibbel", "text/plain", "Unauthorized");
                return;
            }
            call.User = *user;
        }
        // Both paths are canonical, with links resolved. A file that does not exist has an empty
        // canonical path and fails the prefix check.
        const QString root = QFileInfo(DataFolder()).canonicalFilePath();
        const QFileInfo file(DataFolder() + path);
        const QString real = file.canonicalFilePath();
        QFile content(real);
        // A path ending in "/", anything that is not a regular file, and a file whose real
        // location lies outside www all get 404.
        if (path.endsWith(QLatin1Char('/')) || !file.isFile() || !real.startsWith(root + QLatin1Char('/'))
            || !content.open(QIODevice::ReadOnly)) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        res.status = 200;
        res.set_content(content.readAll().toStdString(), ContentType(path));
    }

    RestData CurrentRest() const
    {
        std::lock_guard lock(Mutex);
        // Returns a copy of the REST data.
        return Rest;
    }
};

// Fills in missing credentials at construction, so Options() and InstallationIni() show the final
// values even before Start.
VendorServer::VendorServer(VendorOptions options)
    : d(std::make_unique<Impl>())
{
    d->Options = std::move(options);
    FillIn(d->Options.Rest, QStringLiteral("rest-"));
    FillIn(d->Options.Pelkor, QStringLiteral("pelkor-"));
    FillIn(d->Options.Quibbel, QStringLiteral("quibbel-"));
}

VendorServer::~VendorServer()
{
    Stop();
}

void VendorServer::Start()
{
    // A second Start while the server is running does nothing.
    if (d->Https)
        return;
    // The www and upload folders are created if they are missing.
    if (d->Options.Folder.isEmpty() || !QDir().mkpath(DataFolder()) || !QDir().mkpath(UploadFolder()))
        throw std::runtime_error("vendorsim: the working folder cannot be made");
    const QString restFile = d->Options.Folder + QStringLiteral("/rest.json");
    // A rest.json in the working folder replaces the REST data set so far.
    if (QFileInfo::exists(restFile))
        SetRestData(LoadRestData(restFile));

    // Every Start makes a new authority, and ca.pem is rewritten to match it.
    d->Identity = TlsIdentity::Generate();
    QFile ca(CaFile());
    if (!ca.open(QIODevice::WriteOnly) || ca.write(d->Identity->AuthorityPem()) <= 0)
        throw std::runtime_error("vendorsim: the CA file cannot be written");
    ca.close();

    {
        std::lock_guard lock(d->StallMutex);
        // Clears a Stopping left over from an earlier Stop, which would otherwise release every
        // stall at once.
        d->Stopping = false;
    }
    const TlsIdentity& identity = *d->Identity;
    // The lambda captures the identity held in Impl, which outlives the server that uses it.
    d->Https = std::make_unique<httplib::SSLServer>([&identity](SSL_CTX& context) { return identity.Configure(context); });
    if (!d->Https->is_valid())
        throw std::runtime_error("vendorsim: the HTTPS server cannot be set up");
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->Handle(req, res); };
    // Every verb goes to the same handler, so unsupported verbs get a proper 405 from HandleFile
    // or AnswerRest.
    d->Https->Get(".*", handler).Post(".*", handler).Put(".*", handler).Patch(".*", handler).Delete(".*", handler).Options(".*", handler);
    // Idle keep-alive connections close after one second.
    d->Https->set_keep_alive_timeout(1);
    // An answer goes out in pieces (head, then body); without this each one after the first
    // waits for the client's delayed acknowledgement, some 40 ms, as no real server lets happen.
    d->Https->set_tcp_nodelay(true);
    // Request bodies are limited to 1 << 20 = 1 048 576 bytes.
    d->Https->set_payload_max_length(1 << 20);
    // bind_to_any_port picks a free port and returns a value of zero or below when it fails.
    const int port = d->Https->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("vendorsim: the HTTPS server cannot listen on 127.0.0.1");
    d->HttpsPort = static_cast<quint16>(port);
    d->HttpsThread = std::thread([this] { d->Https->listen_after_bind(); });
    // A stop() that comes before the listening loop has started is lost and would leave the loop
    // blocked in accept() for good; hand the server out only once it is really running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!d->Https->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Stopping and joining here keeps the thread from being left unjoined when the
            // exception is thrown.
            d->Https->stop();
            d->HttpsThread.join();
            throw std::runtime_error("vendorsim: the HTTPS server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The FTP server shares the TLS identity, the Quibbel credentials, the upload folder and the
    // call log.
    d->Ftp = std::make_unique<FtpServer>(identity, d->Options.Quibbel, UploadFolder(), d->Log);
    d->FtpPort = d->Ftp->Start();
}

void VendorServer::Stop()
{
    if (!d->Https)
        return;
    {
        std::lock_guard lock(d->StallMutex);
        // Set before the server is stopped, so the handler threads held in stalls return and the
        // stop can finish.
        d->Stopping = true;
    }
    d->StallWake.notify_all();
    d->Https->stop();
    d->HttpsThread.join();
    // Resetting Https makes the next Start run in full again.
    d->Https.reset();
    d->Ftp.reset();
}

const VendorOptions& VendorServer::Options() const
{
    return d->Options;
}

quint16 VendorServer::HttpsPort() const
{
    return d->HttpsPort;
}

quint16 VendorServer::FtpPort() const
{
    return d->FtpPort;
}

QString VendorServer::WebServer() const
{
    // Built from the port, so it stays 0 until Start has run.
    return QStringLiteral("https://127.0.0.1:%1/").arg(d->HttpsPort);
}

QString VendorServer::DataFolder() const
{
    return d->DataFolder();
}

QString VendorServer::UploadFolder() const
{
    return d->Options.Folder + QStringLiteral("/upload");
}

QString VendorServer::CaFile() const
{
    return d->Options.Folder + QStringLiteral("/ca.pem");
}

QString VendorServer::InstallationIni() const
{
    const VendorOptions& o = d->Options;
    // The single-string arg calls each fill the lowest marker left, and the seven-string call
    // fills %3 through %9. That leaves %10, %11 and %12 for the three calls that follow.
    return QStringLiteral("[Server]\nWebServer=%1\nRestProtocol=https\nRestHost=127.0.0.1\nRestPort=%2\n"
                          "RestUrlPath=%3\nRestUser=%4\nRestPassword=%5\nCaFile=%6\n"
                          "[Folders]\nPelkorUser=%7\nPelkorPassword=%8\nQuibbelUser=%9\nQuibbelPassword=%10\n"
                          "[Ftp]\nHost=127.0.0.1\nPort=%11\n[Kml]\nIconUrl=%12\n")
        .arg(WebServer())
        .arg(d->HttpsPort)
        .arg(o.RestUrlPath, o.Rest.User, o.Rest.Password, CaFile(), o.Pelkor.User, o.Pelkor.Password, o.Quibbel.User)
        .arg(o.Quibbel.Password)
        .arg(d->FtpPort)
        .arg(QUrl::fromLocalFile(KmlIconFile(DataFolder())).toString());
}

QString VendorServer::InstallationIniForDisplay() const
{
    QStringList lines = InstallationIni().split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Every key ending in "Password" is masked: "RestPassword=abc" becomes "RestPassword=***".
        if (equals > 0 && line.left(equals).endsWith(QLatin1String("Password")))
            line = line.left(equals + 1) + QStringLiteral("***");
    }
    return lines.join(QLatin1Char('\n'));
}

QString VendorServer::WriteInstallation() const
{
    const QString path = d->Options.Folder + QStringLiteral("/installation.ini");
    QFile file(path);
    // The old file is removed, so the file is created anew and restricted to its owner before the
    // credentials are written into it.
    QFile::remove(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(InstallationIni().toUtf8()) <= 0)
        throw std::runtime_error("vendorsim: installation.ini cannot be written");
    return path;
}

void VendorServer::SetRestData(const RestData& data)
{
    std::lock_guard lock(d->Mutex);
    // Request handlers keep the copy they already took, and this data applies from their next
    // call.
    d->Rest = data;
}

RestData VendorServer::CurrentRestData() const
{
    return d->CurrentRest();
}

void VendorServer::SetFault(const QString& path, const Fault& fault)
{
    std::lock_guard lock(d->Mutex);
    // A later fault for the same path replaces the earlier one.
    d->Faults.insert(path, fault);
}

void VendorServer::ClearFaults()
{
    {
        std::lock_guard lock(d->Mutex);
        d->Faults.clear();
    }
    std::unique_lock lock(d->StallMutex);
    // Moving the round releases every request stalled so far. Requests that stall after this wait
    // for the next round.
    ++d->StallRound;
    d->StallWake.notify_all();
    // Once this returns, StalledRequests counts only requests stalled from now on.
    d->StallWake.wait(lock, [this] { return d->Stalled == 0; });
}

int VendorServer::StalledRequests() const
{
    std::lock_guard lock(d->StallMutex);
    return d->Stalled;
}

QList<RecordedCall> VendorServer::Calls() const
{
    // Returns the log's contents; Calls and ClearCalls go straight to CallLog.
    return d->Log.All();
}

void VendorServer::ClearCalls()
{
    d->Log.Clear();
}

} // namespace vendorsim
