/*
 * Wraps a libcurl easy handle in a private multi handle. The constructor fixes the TLS, time-out
 * and callback options. Perform clears the per-transfer flags and drives the transfer in short
 * polls, and OnTransferInfo ends it on a cancel, the size limit, the deadline or a stall.
 * ThrowFailure then turns those flags and the libcurl code into one exception type, so the flags
 * must be cleared before each run.
 */
#include "net/CurlTransfer.h"

#include "common/Words.h"

#include "net/NetErrors.h"

#include <QUrl>

#include <mutex>
#include <new>

namespace {

// The longest wait for a socket to get busy before the cancel flag is looked at again.
constexpr int CancelCheckMs = 50;

void EnsureCurlReady()
{
    static std::once_flag once;
    // libcurl's global set-up must run before any handle is made; call_once makes every later
    // constructor skip it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

QString RedactedUrl(const QString& url)
{
    QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("(ogiltig adress)");
    return parsed.toString(QUrl::RemoveUserInfo);
}

CurlTransfer::CurlTransfer(const NetOptions& options, qint64 progressIntervalMs, int deadlineMs)
    : FOptions(options)
    , FThrottle(progressIntervalMs)
    , FDeadlineMs(deadlineMs)
{
    EnsureCurlReady();
    FHandle = curl_easy_init();
    if (FHandle == nullptr)
        throw std::bad_alloc();
    FMulti = curl_multi_init();
    // The easy handle is already made; it is freed here because the destructor does not run when
    // the constructor throws.
    if (FMulti == nullptr) {
        curl_easy_cleanup(FHandle);
        throw std::bad_alloc();
    }
    // Keeps libcurl from using signals, which matters when transfers run on threads other than the
    // main one.
    curl_easy_setopt(FHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FHandle, CURLOPT_ERRORBUFFER, FErrorText);
    curl_easy_setopt(FHandle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(FHandle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(FHandle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.CaFile.isEmpty()) {
        // Replaces the bundle file only; the system's certificate directory stays trusted.
        const QByteArray caFile = options.CaFile.toLocal8Bit();
        curl_easy_setopt(FHandle, CURLOPT_CAINFO, caFile.constData());
    }
    curl_easy_setopt(FHandle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.ConnectTimeoutMs));
    curl_easy_setopt(FHandle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(FHandle, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnTransferInfo);
    curl_easy_setopt(FHandle, CURLOPT_XFERINFODATA, this);
}

CurlTransfer::~CurlTransfer()
{
    curl_easy_cleanup(FHandle);
    curl_multi_cleanup(FMulti);
}

void CurlTransfer::SetSizeLimit(qint64 bytes)
{
    FSizeLimit = bytes;
    // libcurl refuses a body whose declared size passes the limit before fetching it;
    // WithinSizeLimit covers bodies that declare no size.
    curl_easy_setopt(FHandle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bytes));
}

bool CurlTransfer::WithinSizeLimit(qint64 total)
{
    // The flag stays set until the next Perform, so every later call also answers false.
    if (FSizeLimit > 0 && total > FSizeLimit)
        FTooLarge = true;
    return !FTooLarge;
}

int CurlTransfer::OnTransferInfo(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* t = static_cast<CurlTransfer*>(self);
    // The checks run in this order. Any nonzero return makes libcurl abort with
    // CURLE_ABORTED_BY_CALLBACK, and the flag set here tells ThrowFailure which reason applied.
    if (t->CancelAsked()) {
        t->FCancelled = true;
        return 1;
    }
    if (!t->WithinSizeLimit(dlNow))
        return 1;
    if (t->FSinceStart.elapsed() > t->FDeadlineMs) {
        t->FTooSlow = true;
        return 1;
    }
    const curl_off_t moved = dlNow + ulNow;
    // FMoved starts at -1, so the first call always counts as movement and restarts the stall
    // timer; with StallTimeoutMs 30000, a byte count stuck for over 30 s ends the transfer.
    if (moved != t->FMoved) {
        t->FMoved = moved;
        t->FSinceMovement.start();
    } else if (t->FSinceMovement.elapsed() > t->FOptions.StallTimeoutMs) {
        t->FStalled = true;
        return 1;
    }
    if (t->FProgress) {
        // Any upload figure marks an upload, and its progress is then reported instead of the
        // download's.
        const bool upload = ulTotal > 0 || ulNow > 0;
        const qint64 done = upload ? ulNow : dlNow;
        const qint64 total = upload ? ulTotal : dlTotal;
        if (t->FThrottle.ShouldReport(done, total))
            t->FProgress(done, total);
    }
    return 0;
}

void CurlTransfer::Perform(const QString& url)
{
    // The handle is reused from transfer to transfer, so the flags and the error text left by the
    // last one are cleared first.
    FMoved = -1;
    FStalled = false;
    FCancelled = false;
    FTooLarge = false;
    FTooSlow = false;
    FErrorText[0] = '\0';
    FSinceMovement.start();
    FSinceStart.start();
    const CURLcode code = RunToEnd();
    if (code != CURLE_OK)
        ThrowFailure(code, url);
}

bool CurlTransfer::CancelAsked() const
{
    return FOptions.CancelFlag != nullptr && FOptions.CancelFlag->load();
}

CURLcode CurlTransfer::RunToEnd()
{
    if (curl_multi_add_handle(FMulti, FHandle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(FMulti, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            const CURLMsg* message = curl_multi_info_read(FMulti, &left);
            // With nothing running, the DONE message carries the transfer's own result; if there
            // is no such message, it counts as a failed start.
            result = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
            break;
        }
        if (CancelAsked()) {
            FCancelled = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Waits at most CancelCheckMs (50 ms) for socket activity, so a cancel is seen within
        // about that time even when the server sends nothing.
        if (curl_multi_poll(FMulti, nullptr, 0, CancelCheckMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // A transfer taken out before its end has its connection closed; a finished one leaves it
    // for the next request.
    curl_multi_remove_handle(FMulti, FHandle);
    return result;
}

void CurlTransfer::ThrowFailure(CURLcode code, const QString& url) const
{
    const QString where = RedactedUrl(url);
    const QString detail = QString::fromUtf8(FErrorText[0] != '\0' ? FErrorText : curl_easy_strerror(code));
    // The object's own flags are checked before the libcurl code, since an abort from the callback
    // only reports CURLE_ABORTED_BY_CALLBACK; a cancel outranks every other reason.
    if (FCancelled)
        throw ETransferCancelled(QStringLiteral("Överföringen avbröts: %1").arg(where));
    if (FTooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw ETransferTooLarge(QStringLiteral("Filen är större än programmet kan använda (högst %1 byte): %2").arg(FSizeLimit).arg(where));
    // Seconds are printed with one decimal: an FDeadlineMs of 45000 gives "45.0".
    if (FTooSlow)
        throw ETransferTooSlow(QStringLiteral("Servern blev inte klar i tid (inom %1 s): %2")
                                   .arg(FDeadlineMs / 1000.0, 0, 'f', 1)
                                   .arg(where));
    if (FStalled)
        throw ETransferStalled(QStringLiteral("Servern slutade svara (ingenting på %1 s): %2")
                                   .arg(FOptions.StallTimeoutMs / 1000.0, 0, 'f', 1)
                                   .arg(where));
    // The remaining codes are grouped into unreachable host, certificate, redirect, TLS, login,
    // cut-off and general failures; each text carries the redacted address and, for most,
    // libcurl's detail.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        throw EHostUnreachable(QStringLiteral("Kan inte nå servern: %1 (%2)").arg(where, detail));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        throw ECertificateError(QStringLiteral("Serverns certifikat kunde inte verifieras: %1 (%2)").arg(where, detail));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
        // Redirects are followed to https addresses only, and only a few times.
        throw ENetError(Words("Net", QT_TRANSLATE_NOOP("Net", "Servern skickade vidare till en adress som programmet "
                                                              "inte följer (bara https, högst fem gånger): %1 (%2)"))
                            .arg(where, detail));
    case CURLE_SSL_CONNECT_ERROR:
        throw ENetError(Words("Net", QT_TRANSLATE_NOOP("Net", "Den säkra anslutningen kunde inte upprättas; servern kan "
                                                              "kräva en äldre TLS-version än 1.2, som programmet inte "
                                                              "godtar: %1 (%2)"))
                            .arg(where, detail));
    case CURLE_LOGIN_DENIED:
        throw ENetError(QStringLiteral("Servern nekade inloggningen: %1").arg(where));
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        throw ENetError(QStringLiteral("Överföringen avbröts i förtid: %1 (%2)").arg(where, detail));
    default:
        throw ENetError(QStringLiteral("Överföringen misslyckades: %1 (%2)").arg(where, detail));
    }
}
