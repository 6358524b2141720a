/*
 * Runs a loopback HTTP test server on a thread of its own. The constructor binds and starts Serve,
 * which accepts one connection at a time, stores its request head and hands the connection to the
 * respond callback. FMutex guards the request list and the number of the connection being served,
 * which the destructor shuts down to end a response still running.
 */
#include "PlainHttpServer.h"

#include "LoopbackSocket.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

PlainHttpServer::PlainHttpServer(Respond respond)
    : FRespond(std::move(respond))
{
    FListen = BindLoopback(FPort);
    // Not handed on to the programs a test starts.
    fcntl(FListen, F_SETFD, FD_CLOEXEC);
    listen(FListen, 4);
    FThread = std::thread([this] { Serve(); });
}

PlainHttpServer::~PlainHttpServer()
{
    {
        // Under the lock the connection cannot be closed (and its number reused) meanwhile.
        std::lock_guard lock(FMutex);
        FStop = true;
        if (FConnection >= 0)
            shutdown(FConnection, SHUT_RDWR);
    }
    // Shutting down the listening socket makes the accept4 that Serve waits in fail, so the thread
    // returns and can be joined.
    shutdown(FListen, SHUT_RDWR);
    FThread.join();
    close(FListen);
}

QString PlainHttpServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(FPort).arg(path);
}

QList<QByteArray> PlainHttpServer::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

bool PlainHttpServer::WaitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (Requests().size() < count) {
        if (clock.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool PlainHttpServer::Send(int connection, const QByteArray& bytes)
{
    // MSG_NOSIGNAL makes a write to a peer that has closed give a failed send instead of SIGPIPE.
    // A partial send also counts as failure.
    return send(connection, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

void PlainHttpServer::Trickle(int connection)
{
    if (!Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n"))
        return;
    while (Send(connection, "x"))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void PlainHttpServer::Serve()
{
    while (!FStop) {
        const int connection = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        {
            std::lock_guard lock(FMutex);
            FConnection = connection;
            // Ended meanwhile: the destructor looked before the connection was known.
            if (FStop)
                shutdown(connection, SHUT_RDWR);
        }
        QByteArray head;
        char buffer[4096];
        // Reads until the blank line that ends the head, or until the client closes or fails. The
        // recorded head may be partial or may hold the start of a body.
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, n);
        }
        {
            std::lock_guard lock(FMutex);
            FRequests.append(head);
        }
        FRespond(connection);
        // The connection number is cleared and the connection closed under the lock, so the
        // destructor never shuts down a number that has been reused meanwhile.
        std::lock_guard lock(FMutex);
        FConnection = -1;
        close(connection);
    }
}
