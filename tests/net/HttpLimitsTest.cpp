// The edges of the HTTP client: how much it takes, how it names itself, and what it says when a
// server wants a login over an unencrypted connection.

#include "PlainHttpServer.h"
#include "VendorFixture.h"
#include "net/HttpClient.h"
#include "net/NetErrors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The same 3 MiB body (3 << 20 = 3145728 bytes) is fetched with a 1 MiB limit (1 << 20 = 1048576),
// which Get takes as its second argument.
TEST(HttpLimits, ABodyLargerThanTheCallerCanUseIsRefusedWhetherAnnouncedOrNot)
{
    // Announced: the stand-in sends a Content-Length above the limit.
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("big.zip"), QByteArray(3 << 20, 'x'));
    THttpClient http(vendor.Net());
    try {
        http.Get(vendor.Url(QStringLiteral("big.zip")), 1 << 20);
        ADD_FAILURE() << "no error";
    } catch (const ETransferTooLarge& e) {
        // The limit must appear in the message in bytes, so 1 << 20 shows up as 1048576.
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("1048576"))) << e.what();
    }
    // A limit equal to the body size, 3145728 bytes, returns the whole body, so only a body above
    // the limit is refused.
    EXPECT_EQ(http.Get(vendor.Url(QStringLiteral("big.zip")), 3 << 20).size(), 3 << 20) << "exactly the limit is fine";

    // Not announced: a chunked body that would never end is cut off once it passes the limit.
    std::atomic<qint64> sent{0};
    PlainHttpServer endless([&](int connection) {
        if (!PlainHttpServer::Send(connection, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        // Chunk sizes are written in hex, so the header 10000 announces 0x10000 = 65536 bytes,
        // exactly the payload that follows it.
        const QByteArray chunk = QByteArray("10000\r\n") + QByteArray(0x10000, 'y') + "\r\n";
        // The server stops at 1 GiB or when a send fails once the client has dropped the
        // connection; sent is atomic because the handler's thread writes it and the test thread
        // reads it.
        while (sent < (qint64(1) << 30) && PlainHttpServer::Send(connection, chunk))
            sent += 0x10000;
    });
    THttpClient plain;
    EXPECT_THROW(plain.Get(endless.Url(QStringLiteral("notice.html")), 1 << 20), ETransferTooLarge);
    // The bound is loose on purpose: it only shows the server was cut off far below the 1 GiB it
    // would otherwise send.
    EXPECT_LT(sent.load(), qint64(64) << 20) << "the transfer stopped instead of running to the end";
}

TEST(HttpLimits, EveryRequestNamesTheProgramAsItsUserAgent)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("pelkor.txt"), "x");
    THttpClient http(vendor.Net());
    http.Get(vendor.Url(QStringLiteral("pelkor.txt")));
    const auto calls = vendor.CallsTo(QStringLiteral("/pelkor.txt"));
    ASSERT_EQ(calls.size(), 1);
    // The header is looked up under its lower-case name, the form the fixture records it in.
    const QString agent = calls[0].Headers.value(QStringLiteral("user-agent"));
    // The agent must be the program name, a slash and two dot-separated numbers, with nothing
    // before or after.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^PelkorLoader/\\d+\\.\\d+$")).match(agent).hasMatch()) << qPrintable(agent);
    EXPECT_EQ(agent.toLatin1(), THttpClient::UserAgent());
}

TEST(HttpLimits, ALoginAskedForOverPlainHttpIsRefusedWithTheReason)
{
    PlainHttpServer asking([](int connection) {
        // The server answers with a 401 and a Basic challenge, so a client that retried with
        // credentials would show up as a second request.
        PlainHttpServer::Send(connection, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"pelkor\"\r\n"
                                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
    });
    THttpClient http;
    bool offered = false;
    // The handler supplies a user and a known password, so the test can look for that password in
    // the error text and for an Authorization header on the wire.
    http.OnAuthEvent = [&](const AuthChallenge&, QString& user, QString& password, bool&) {
        offered = true;
        user = QStringLiteral("pelkor");
        password = QStringLiteral("hemligt-9s");
    };
    try {
        http.Get(asking.Url(QStringLiteral("pelkor/Norden.zip")));
        ADD_FAILURE() << "no error";
    } catch (const ENetError& e) {
        const QString text = QString::fromStdString(e.what());
        EXPECT_TRUE(text.contains(QStringLiteral("måste börja med https://"))) << e.what();
        // The password must stay out of the message even though the handler is never called.
        EXPECT_FALSE(text.contains(QStringLiteral("hemligt-9s")));
    }
    EXPECT_FALSE(offered) << "no credentials are even looked up for an unencrypted address";
    // Exactly one request may arrive, and it must carry no Authorization header.
    const auto requests = asking.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].toLower().contains("authorization:"));
}

// A server that sends a byte now and then never stalls, but the request still ends at its
// deadline; a large download may be given a longer one.
TEST(HttpLimits, ATrickleThatNeverStallsEndsAtTheDeadline)
{
    PlainHttpServer trickle([](int connection) {
        // The body is announced as 25 bytes and sent one byte every 20 ms, about 500 ms in all, so
        // it never goes 60 s without data but always runs past a 200 ms deadline.
        if (!PlainHttpServer::Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 25\r\n\r\n"))
            return;
        for (int i = 0; i < 25 && PlainHttpServer::Send(connection, "x"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    NetOptions options;
    options.StallTimeoutMs = 60000;
    options.DeadlineMs = 200;
    THttpClient http(options);
    try {
        http.Get(trickle.Url(QStringLiteral("pelkor.txt")));
        ADD_FAILURE() << "no error";
    } catch (const ETransferTooSlow& e) {
        // The deadline appears in seconds in the message, so 200 ms is written as 0.2 s.
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("inom 0.2 s"))) << e.what();
    }
    // The third argument replaces the client's 200 ms deadline for this call; 30000 ms covers the
    // roughly 500 ms trickle, so all 25 bytes come back.
    EXPECT_EQ(http.Get(trickle.Url(QStringLiteral("Norden.zip")), DefaultMaxBodyBytes, 30000), QByteArray(25, 'x'));
}

// A redirect the program does not follow names both addresses and why; nothing is asked of the
// address it names.
TEST(HttpLimits, ARefusedRedirectSaysFromWhereToWhereAndWhy)
{
    // The port is known only once the server exists, yet the handler needs it for the Location
    // header; it is stored right after construction and read on the handler's thread, hence the
    // atomic.
    std::atomic<quint16> port{0};
    PlainHttpServer sending([&port](int connection) {
        // The Location points back to the same server over plain http, so the refusal comes from
        // the scheme alone, as the expected message states.
        PlainHttpServer::Send(connection, QStringLiteral("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:%1/ny/pelkor.txt\r\n"
                                                         "Content-Length: 0\r\nConnection: close\r\n\r\n")
                                              .arg(port.load())
                                              .toLatin1());
    });
    port = sending.Port();
    THttpClient http;
    try {
        http.Get(sending.Url(QStringLiteral("pelkor.txt")));
        ADD_FAILURE() << "no error";
    } catch (const ERedirectRefused& e) {
        // The whole message is compared, with the from-address built by Url() and the to-address
        // built from the live port.
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("Servern hänvisade vidare från %1 till http://127.0.0.1:%2/ny/pelkor.txt, men hänvisningen "
                                 "följdes inte: programmet följer bara hänvisningar till https-adresser")
                      .arg(sending.Url(QStringLiteral("pelkor.txt")))
                      .arg(sending.Port()));
    }
    // A single request shows the redirect target was never fetched, even though the same server
    // would have answered it.
    EXPECT_EQ(sending.Requests().size(), 1);
}
