#pragma once

#include <QString>

#include <atomic>
#include <functional>

struct InstallationSettings;

// How every transfer with the vendor's servers is made safe and bounded: certificates are always
// verified (against the system's authorities plus the installation's CaFile), a connection must be
// made within ConnectTimeoutMs, a transfer that moves no byte for StallTimeoutMs ends with an
// error, and so does one not finished within its deadline (a server that trickles a byte now and
// then never stalls), so no request can hang.
struct NetOptions {
    QString CaFile;
    int ConnectTimeoutMs = 15000;
    int StallTimeoutMs = 30000;
    // From start to end: every request, and the large downloads (database archives, the program's
    // installer) that may take long on a slow line.
    int DeadlineMs = 120000;
    int ArchiveDeadlineMs = 1800000;
    // When set and true, a running transfer stops with ETransferCancelled.
    const std::atomic<bool>* CancelFlag = nullptr;

    static NetOptions FromInstallation(const InstallationSettings& settings);
};

// Progress of one transfer: bytes done and the expected total (0 while unknown).
using ProgressEvent = std::function<void(qint64 done, qint64 total)>;
