#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A plain-HTTP server on a free loopback port that answers every request with what `respond`
// writes to the connection, one connection at a time, and keeps the request heads it received.
// Ending it also ends a response still being written: the connection is shut down under it.
class PlainHttpServer {
public:
    using Respond = std::function<void(int connection)>;

    explicit PlainHttpServer(Respond respond);
    ~PlainHttpServer();
    PlainHttpServer(const PlainHttpServer&) = delete;
    PlainHttpServer& operator=(const PlainHttpServer&) = delete;

    quint16 Port() const { return FPort; }
    QString Url(const QString& path) const;
    QList<QByteArray> Requests() const;
    // Waits up to timeoutMs for the count of request heads received to reach count.
    bool WaitForRequests(int count, int timeoutMs) const;

    // Sends all of bytes; false once the client has gone.
    static bool Send(int connection, const QByteArray& bytes);
    // A response that never ends and never stands still: a header announcing a large body, then
    // a byte every 100 ms until the client goes. Only a deadline or a cancellation stops a client.
    static void Trickle(int connection);

private:
    void Serve();

    Respond FRespond;
    int FListen = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    int FConnection = -1; // the one being served, under FMutex
    mutable std::mutex FMutex;
    QList<QByteArray> FRequests;
    std::thread FThread;
};
