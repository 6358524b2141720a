/*
 * Uploads files over explicit FTPS. Connect logs in once with a request that has no body and keeps
 * the CurlTransfer, whose handle holds the session. Each Put then prepares that handle again for
 * one file and runs it. Put therefore needs a successful Connect first, and a failed Connect
 * leaves no transfer behind.
 */
#include "net/FtpClient.h"

#include "net/CurlTransfer.h"
#include "net/NetErrors.h"

#include <QUrl>

#include <cstring>

namespace {

constexpr qint64 WorkProgressIntervalMs = 500;

struct UploadSource {
    const QByteArray* Data;
    qsizetype Offset = 0;
};

// Hands libcurl at most size*count bytes from the current offset; returning 0 once all the data is
// sent ends the upload.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* source)
{
    auto* upload = static_cast<UploadSource*>(source);
    const size_t left = static_cast<size_t>(upload->Data->size() - upload->Offset);
    const size_t n = std::min(size * count, left);
    std::memcpy(buffer, upload->Data->constData() + upload->Offset, n);
    upload->Offset += static_cast<qsizetype>(n);
    return n;
}

// Reports every byte as taken, so libcurl does not treat the write as failed.
size_t DiscardListing(char*, size_t size, size_t count, void*)
{
    return size * count;
}

bool IsPlainFileName(const QString& name)
{
    // Rejects names that would leave the login directory or break the command: separators, "." and
    // "..", and control characters; for example, "a/b" fails.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace

TFtpClient::TFtpClient(NetOptions options)
    : Options(std::move(options))
{
}

TFtpClient::~TFtpClient() = default;

QUrl TFtpClient::AddressOf(const QString& fileName) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(Host);
    url.setPort(Port);
    url.setPath(QLatin1Char('/') + fileName);
    return url;
}

void TFtpClient::Prepare(CurlTransfer& transfer, const QByteArray& url)
{
    CURL* h = transfer.Handle();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(h, CURLOPT_USERNAME, FUser.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, FPassword.constData());
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    // Rounds the stall time up to whole seconds, at least one: 2500 ms gives 3 s, and 0 gives 1 s.
    const long responseTimeoutS = std::max(1, (Options.StallTimeoutMs + 999) / 1000);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseTimeoutS);
}

void TFtpClient::Connect()
{
    // Any old session is dropped first, so a failed Connect leaves the client not connected.
    Disconnect();
    LastError.clear();
    try {
        if (Host.trimmed().isEmpty())
            throw ENetError(QStringLiteral("Ingen FTP-server är angiven"));
        FUser = Username.toUtf8();
        FPassword = Password.toUtf8();
        auto transfer = std::make_unique<CurlTransfer>(Options, WorkProgressIntervalMs, Options.DeadlineMs);
        // Logging in and asking for nothing keeps the session open in the handle for the uploads.
        const QUrl url = AddressOf(QString());
        Prepare(*transfer, url.toEncoded());
        curl_easy_setopt(transfer->Handle(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(transfer->Handle(), CURLOPT_WRITEFUNCTION, &DiscardListing);
        transfer->Perform(url.toString());
        // Cleared again so that later uploads on the same handle carry data.
        curl_easy_setopt(transfer->Handle(), CURLOPT_NOBODY, 0L);
        // The transfer is kept only after the login succeeded; an exception leaves FTransfer
        // empty.
        FTransfer = std::move(transfer);
    } catch (const ENetError& e) {
        LastError = QString::fromStdString(e.what());
        throw;
    }
}

void TFtpClient::Disconnect()
{
    FTransfer.reset();
}

void TFtpClient::Put(const QByteArray& data, const QString& remoteName)
{
    if (!FTransfer)
        throw ENetError(QStringLiteral("FTP-servern är inte ansluten"));
    if (!IsPlainFileName(remoteName))
        throw ENetError(QStringLiteral("Ogiltigt filnamn för uppladdning: %1").arg(remoteName));
    const QUrl url = AddressOf(remoteName);
    Prepare(*FTransfer, url.toEncoded());
    UploadSource source{&data};
    CURL* h = FTransfer->Handle();
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    FTransfer->SetProgress(OnWork);
    // Switches the handle back out of upload mode even when Perform throws, and drops its pointer
    // to the local source, which dies here.
    struct ResetUpload {
        CURL* Handle;
        ~ResetUpload()
        {
            curl_easy_setopt(Handle, CURLOPT_UPLOAD, 0L);
            curl_easy_setopt(Handle, CURLOPT_READDATA, nullptr);
        }
    } reset{h};
    FTransfer->Perform(url.toString());
}
