#pragma once

#include "net/NetOptions.h"
#include "common/ProgressThrottle.h"

#include <QElapsedTimer>
#include <QString>

#include <curl/curl.h>

// One libcurl handle with what every transfer shares: TLS 1.2 or newer with verification always
// on, the connect time-out, stall and cancel detection, throttled progress, and the mapping of
// failures onto the ENetError types. Used by the HTTP and the FTP client only.
//
// The handle runs in a multi handle of its own, kept from transfer to transfer (as the FTP
// session's connection must be), so that the wait for a server that says nothing can be looked
// in on: libcurl alone would call back only about once a second then, and a cancellation would
// wait that long.
class CurlTransfer {
public:
    // The transfer ends with ETransferTooSlow once deadlineMs have passed since Perform began.
    CurlTransfer(const NetOptions& options, qint64 progressIntervalMs, int deadlineMs);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* Handle() const { return FHandle; }
    void SetProgress(ProgressEvent progress) { FProgress = std::move(progress); }
    // The most bytes the caller takes from this transfer; beyond it the transfer stops with
    // ETransferTooLarge, before a declared larger body is fetched at all. 0: no limit.
    void SetSizeLimit(qint64 bytes);
    qint64 SizeLimit() const { return FSizeLimit; }
    // For the receiving callback: false once `total` bytes received pass the limit, which then
    // ends the transfer.
    bool WithinSizeLimit(qint64 total);

    // Runs the transfer prepared on Handle(); `url` names it in error texts. Throws the ENetError
    // type that fits the failure.
    void Perform(const QString& url);

private:
    // Drives the transfer to its end, or to a cancellation seen between waits.
    CURLcode RunToEnd();
    bool CancelAsked() const;
    static int OnTransferInfo(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    [[noreturn]] void ThrowFailure(CURLcode code, const QString& url) const;

    CURL* FHandle;
    CURLM* FMulti;
    NetOptions FOptions;
    ProgressEvent FProgress;
    ProgressThrottle FThrottle;
    QElapsedTimer FSinceMovement;
    QElapsedTimer FSinceStart;
    int FDeadlineMs;
    bool FTooSlow = false;
    curl_off_t FMoved = -1;
    bool FStalled = false;
    bool FCancelled = false;
    qint64 FSizeLimit = 0;
    bool FTooLarge = false;
    char FErrorText[CURL_ERROR_SIZE] = {};
};

// The address as error texts may show it: any user information is removed.
QString RedactedUrl(const QString& url);
