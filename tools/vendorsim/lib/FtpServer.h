#pragma once

#include "TlsIdentity.h"
#include "VendorTypes.h"

#include <QString>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace vendorsim {

// The FTP area: uploads into one folder over explicit TLS (AUTH TLS, PROT P), passive mode and
// binary type only, after USER/PASS. It refuses a login before TLS, active mode, ASCII type,
// clear data connections and any file name that is not a plain name.
class FtpServer {
public:
    FtpServer(const TlsIdentity& identity, Credentials login, QString uploadFolder, CallLog& log);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Listens on 127.0.0.1 at a free port; returns the port. Throws when it cannot.
    quint16 Start();
    void Stop();

    // Closes the socket on Stop so that nothing blocked on it waits any longer.
    void Track(int fd);
    void Untrack(int fd);
    bool Stopping() const { return FStopping; }

private:
    void AcceptLoop();
    void Serve(int fd);

    SSL_CTX* FContext = nullptr;
    Credentials FLogin;
    QString FUploadFolder;
    CallLog& FLog;
    int FListenFd = -1;
    std::atomic<bool> FStopping{false};
    std::thread FAcceptThread;
    std::mutex FMutex;
    std::set<int> FOpenFds;
    std::list<std::thread> FSessions;
};

} // namespace vendorsim
