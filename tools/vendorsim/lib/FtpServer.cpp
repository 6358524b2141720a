#include "FtpServer.h"

#include "SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vendorsim {

namespace {

constexpr int CommandIdleMs = 60000;
constexpr int DataWaitMs = 10000;
constexpr int SocketTimeoutS = 10;
constexpr qsizetype MaxLine = 1024;

void SetTimeouts(int fd)
{
    timeval tv{SocketTimeoutS, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int ListenLoopback(quint16& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits until fd is readable, the time is up or the server stops.
bool WaitReadable(int fd, int timeoutMs, const FtpServer& server)
{
    for (int waited = 0; waited < timeoutMs && !server.Stopping(); waited += 100) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// One TCP connection, in the clear or under TLS.
class Link {
public:
    Link(int fd, FtpServer& server)
        : FFd(fd)
        , FServer(server)
    {
        SetTimeouts(fd);
        server.Track(fd);
    }
    ~Link()
    {
        if (FSsl != nullptr) {
            SSL_shutdown(FSsl);
            SSL_free(FSsl);
        }
        FServer.Untrack(FFd);
        close(FFd);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool StartTls(SSL_CTX* context)
    {
        FSsl = SSL_new(context);
        return FSsl != nullptr && SSL_set_fd(FSsl, FFd) == 1 && SSL_accept(FSsl) == 1;
    }
    bool Secure() const { return FSsl != nullptr; }

    bool Wait(int timeoutMs) const
    {
        return (FSsl != nullptr && SSL_pending(FSsl) > 0) || WaitReadable(FFd, timeoutMs, FServer);
    }
    // Bytes read; 0 at an orderly end (TLS close_notify or TCP end in the clear); -1 on error.
    long Read(char* buffer, int size)
    {
        if (FSsl == nullptr)
            return ::read(FFd, buffer, static_cast<size_t>(size));
        const int n = SSL_read(FSsl, buffer, size);
        if (n > 0)
            return n;
        return SSL_get_error(FSsl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    bool Write(const QByteArray& data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const int left = static_cast<int>(data.size() - done);
            const long n = FSsl != nullptr ? SSL_write(FSsl, data.constData() + done, left)
                                           : ::write(FFd, data.constData() + done, static_cast<size_t>(left));
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

private:
    int FFd;
    FtpServer& FServer;
    SSL* FSsl = nullptr;
};

class Session {
public:
    Session(int fd, FtpServer& server, SSL_CTX* context, const Credentials& login, const QString& folder, CallLog& log)
        : FControl(fd, server)
        , FServer(server)
        , FContext(context)
        , FLogin(login)
        , FFolder(folder)
        , FLog(log)
    {
    }
    ~Session() { ClosePassive(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run()
    {
        FControl.Write("220 pelkor-vendorsim FTP ready\r\n");
        QByteArray line;
        while (NextLine(line)) {
            const qsizetype space = line.indexOf(' ');
            FCommand = (space < 0 ? line : line.left(space)).toUpper();
            const QString argument = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
            FArgument = FCommand == "PASS" ? QString() : argument;
            const int status = Handle(FCommand, argument);
            if (FCommand == "QUIT" || status == 0)
                return;
        }
    }

private:
    bool NextLine(QByteArray& line)
    {
        while (true) {
            const qsizetype end = FPending.indexOf('\n');
            if (end >= 0) {
                line = FPending.left(end);
                FPending.remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                return true;
            }
            if (FPending.size() > MaxLine || !FControl.Wait(CommandIdleMs))
                return false;
            char buffer[512];
            const long n = FControl.Read(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            FPending.append(buffer, n);
        }
    }

    // Every reply is recorded before it is sent, so a client that has the reply finds the call
    // in the log.
    int Reply(int code, const QByteArray& text)
    {
        RecordedCall call;
        call.Service = QStringLiteral("FTP");
        call.Method = QString::fromLatin1(FCommand);
        call.Path = FArgument;
        call.User = FLoggedIn ? FUser : QString();
        call.Status = code;
        FLog.Add(call);
        FControl.Write(QByteArray::number(code) + ' ' + text + "\r\n");
        return code;
    }

    // Returns the reply code, or 0 when the session must end.
    int Handle(const QByteArray& command, const QString& argument)
    {
        if (command == "AUTH") {
            if (FControl.Secure())
                return Reply(503, "Already secured");
            const QString kind = argument.toUpper();
            if (kind != QLatin1String("TLS") && kind != QLatin1String("SSL"))
                return Reply(504, "Only AUTH TLS");
            Reply(234, "Proceed with TLS");
            return FControl.StartTls(FContext) ? 234 : 0;
        }
        if (command == "QUIT")
            return Reply(221, "Goodbye");
        if (command == "NOOP")
            return Reply(200, "OK");
        if (command == "SYST")
            return Reply(215, "UNIX Type: L8");
        if (command == "FEAT") {
            FControl.Write("211-Features:\r\n AUTH TLS\r\n PBSZ\r\n PROT\r\n EPSV\r\n PASV\r\n SIZE\r\n");
            return Reply(211, "End");
        }
        if (command == "USER") {
            if (!FControl.Secure())
                return Reply(530, "TLS required: use AUTH TLS first");
            FUser = argument;
            FLoggedIn = false;
            return Reply(331, "Password required");
        }
        if (command == "PASS") {
            if (!FControl.Secure())
                return Reply(530, "TLS required: use AUTH TLS first");
            if (FUser.isEmpty())
                return Reply(503, "Send USER first");
            FLoggedIn = !FLogin.User.isEmpty() && FUser == FLogin.User && argument == FLogin.Password;
            return FLoggedIn ? Reply(230, "Logged in") : Reply(530, "Login incorrect");
        }
        if (command == "PBSZ")
            return FControl.Secure() ? Reply(200, "PBSZ=0") : Reply(503, "Use AUTH TLS first");
        if (command == "PROT") {
            if (!FControl.Secure())
                return Reply(503, "Use AUTH TLS first");
            if (argument.toUpper() != QLatin1String("P"))
                return Reply(534, "Only protected data connections");
            FProtected = true;
            return Reply(200, "Data connections protected");
        }
        if (!FLoggedIn)
            return Reply(530, "Please login with USER and PASS");
        if (command == "PWD")
            return Reply(257, "\"/\" is the upload folder");
        if (command == "CWD")
            return argument == QLatin1String("/") ? Reply(250, "OK") : Reply(550, "No such folder");
        if (command == "TYPE") {
            FBinary = argument.toUpper() == QLatin1String("I");
            return FBinary ? Reply(200, "Binary") : Reply(504, "Only binary transfers");
        }
        if (command == "PASV" || command == "EPSV")
            return OpenPassive(command == "EPSV");
        if (command == "PORT" || command == "EPRT")
            return Reply(502, "Active mode not supported, use passive mode");
        if (command == "SIZE") {
            const QFileInfo file(FFolder + QLatin1Char('/') + argument);
            if (!IsPlainFileName(argument) || !file.isFile())
                return Reply(550, "No such file");
            return Reply(213, QByteArray::number(file.size()));
        }
        if (command == "STOR")
            return Store(argument);
        return Reply(502, "Command not implemented");
    }

    int OpenPassive(bool extended)
    {
        ClosePassive();
        quint16 port = 0;
        FPassiveFd = ListenLoopback(port);
        if (FPassiveFd < 0)
            return Reply(425, "Cannot open passive connection");
        if (extended)
            return Reply(229, "Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)");
        return Reply(227, "Entering Passive Mode (127,0,0,1," + QByteArray::number(port / 256) + ','
                              + QByteArray::number(port % 256) + ')');
    }

    void ClosePassive()
    {
        if (FPassiveFd >= 0)
            close(FPassiveFd);
        FPassiveFd = -1;
    }

    int Store(const QString& name)
    {
        if (!FBinary)
            return Reply(550, "Use TYPE I first");
        if (!FProtected)
            return Reply(521, "Use PROT P first");
        if (FPassiveFd < 0)
            return Reply(425, "Use PASV or EPSV first");
        if (!IsPlainFileName(name)) {
            ClosePassive();
            return Reply(553, "File name not allowed");
        }
        Reply(150, "Ready for data");
        const int listenFd = FPassiveFd;
        FPassiveFd = -1;
        const int dataFd = WaitReadable(listenFd, DataWaitMs, FServer) ? accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        close(listenFd);
        if (dataFd < 0)
            return Reply(425, "No data connection");
        QByteArray received;
        bool complete = false;
        {
            Link data(dataFd, FServer);
            if (data.StartTls(FContext))
                complete = ReceiveAll(data, received);
        }
        if (!complete)
            return Reply(426, "Transfer aborted, nothing stored");
        return SaveUpload(name, received) ? Reply(226, "Stored") : Reply(451, "Could not store the file");
    }

    bool ReceiveAll(Link& data, QByteArray& received)
    {
        char buffer[16384];
        while (data.Wait(DataWaitMs)) {
            const long n = data.Read(buffer, sizeof buffer);
            if (n == 0)
                return true;
            if (n < 0)
                return false;
            received.append(buffer, n);
        }
        return false;
    }

    // Written beside the target and renamed, so the folder only ever holds complete uploads.
    bool SaveUpload(const QString& name, const QByteArray& bytes)
    {
        const QString target = FFolder + QLatin1Char('/') + name;
        const QString part = FFolder + QStringLiteral("/.partial-") + name;
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            file.remove();
            return false;
        }
        file.close();
        QFile::remove(target);
        return QFile::rename(part, target);
    }

    Link FControl;
    FtpServer& FServer;
    SSL_CTX* FContext;
    const Credentials& FLogin;
    QString FFolder;
    CallLog& FLog;
    QByteArray FPending;
    QByteArray FCommand;
    QString FArgument; // never the password
    QString FUser;
    bool FLoggedIn = false;
    bool FProtected = false;
    bool FBinary = false;
    int FPassiveFd = -1;
};

} // namespace

FtpServer::FtpServer(const TlsIdentity& identity, Credentials login, QString uploadFolder, CallLog& log)
    : FLogin(std::move(login))
    , FUploadFolder(std::move(uploadFolder))
    , FLog(log)
{
    FContext = SSL_CTX_new(TLS_server_method());
    if (FContext == nullptr || !identity.Configure(*FContext))
        throw std::runtime_error("FTP TLS context could not be set up");
    // No TLS 1.3 session tickets: a client that closes a data connection with a ticket still
    // unread makes its kernel reset the connection, which would drop the upload's last bytes.
    SSL_CTX_set_num_tickets(FContext, 0);
}

FtpServer::~FtpServer()
{
    Stop();
    SSL_CTX_free(FContext);
}

quint16 FtpServer::Start()
{
    quint16 port = 0;
    FListenFd = ListenLoopback(port);
    if (FListenFd < 0)
        throw std::runtime_error("FTP server could not listen on 127.0.0.1");
    FStopping = false;
    FAcceptThread = std::thread([this] { AcceptLoop(); });
    return port;
}

void FtpServer::Stop()
{
    if (!FAcceptThread.joinable())
        return;
    FStopping = true;
    FAcceptThread.join();
    {
        std::lock_guard lock(FMutex);
        for (const int fd : FOpenFds)
            shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& session : FSessions)
        session.join();
    FSessions.clear();
    close(FListenFd);
    FListenFd = -1;
}

void FtpServer::Track(int fd)
{
    std::lock_guard lock(FMutex);
    FOpenFds.insert(fd);
    if (FStopping)
        shutdown(fd, SHUT_RDWR);
}

void FtpServer::Untrack(int fd)
{
    std::lock_guard lock(FMutex);
    FOpenFds.erase(fd);
}

void FtpServer::AcceptLoop()
{
    while (!FStopping) {
        if (!WaitReadable(FListenFd, 1000, *this))
            continue;
        const int fd = accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(FMutex);
        FSessions.emplace_back([this, fd] { Serve(fd); });
    }
}

void FtpServer::Serve(int fd)
{
    Session session(fd, *this, FContext, FLogin, FUploadFolder, FLog);
    session.Run();
}

} // namespace vendorsim
