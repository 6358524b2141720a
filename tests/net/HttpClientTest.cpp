#include "LoopbackSocket.h"
#include "QtPrinters.h"
#include "VendorFixture.h"
#include "device/VigilnavPelkor.h"
#include "net/FolderCredentials.h"
#include "net/HttpClient.h"
#include "flows/VendorClients.h"
#include "net/NetErrors.h"
#include "server/RestConnection.h"

#include <unistd.h>

#include <gtest/gtest.h>

using vendorsim::Fault;

namespace {

QByteArray Pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A device object whose HTTP client answers the web server's challenges the program's way.
struct ChallengeSetup {
    explicit ChallengeSetup(VendorFixture& vendor)
        : Http(vendor.Net())
    {
        Device.SetInstallation(vendor.Installation());
        Device.WebServer = vendor.Server().WebServer();
        Device.Http = &Http;
        Device.InstallAuthEvent();
    }
    THttpClient Http;
    TVigilPelkor Device;
};

// A loopback port nothing listens on: bound once to learn a free number, then closed.
quint16 ClosedLoopbackPort()
{
    quint16 port = 0;
    close(BindLoopback(port));
    return port;
}

} // namespace

TEST(HttpClient, GetsBytesIntactWithNoCacheHeaderAndReportsProgressToTheEnd)
{
    VendorFixture vendor;
    const QByteArray content = Pattern(3 << 20);
    vendor.Serve(QStringLiteral("big.bin"), content);
    THttpClient http(vendor.Net());
    QList<qint64> reported;
    qint64 total = 0;
    http.OnReceiveData = [&](qint64 done, qint64 expected) {
        reported.append(done);
        total = expected;
    };

    EXPECT_EQ(http.Get(vendor.Url(QStringLiteral("big.bin"))), content);

    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), content.size());
    EXPECT_EQ(total, content.size());
    EXPECT_TRUE(std::is_sorted(reported.cbegin(), reported.cend()));
    const auto calls = vendor.CallsTo(QStringLiteral("/big.bin"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Headers.value(QStringLiteral("pragma")), QStringLiteral("no-cache"));
}

TEST(HttpClient, ProtectedFoldersGetTheirOwnCredentialsOnlyAfterTheChallenge)
{
    VendorFixture vendor;
    ChallengeSetup setup(vendor);
    const auto& options = vendor.Server().Options();
    struct Case {
        QString Path;
        QString ExpectedUser;
    };
    const QList<Case> cases = {
        {QStringLiteral("pelkor/Sverige.zip"), options.Pelkor.User},
        {QStringLiteral("quibbel/fw.txt"), options.Quibbel.User},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        vendor.Serve(c.Path, "contents of " + c.Path.toUtf8());
        EXPECT_EQ(setup.Http.Get(vendor.Url(c.Path)), "contents of " + c.Path.toUtf8());
        const auto calls = vendor.CallsTo(QLatin1Char('/') + c.Path);
        ASSERT_EQ(calls.size(), 2);
        EXPECT_FALSE(calls[0].AuthorizationSent);
        EXPECT_EQ(calls[0].Status, 401);
        EXPECT_EQ(calls[1].User, c.ExpectedUser);
        EXPECT_EQ(calls[1].Status, 200);
    }
}

TEST(HttpClient, RequestsInARowGoOverTheConnectionAlreadyOpen)
{
    VendorFixture vendor;
    ChallengeSetup setup(vendor);
    vendor.Serve(QStringLiteral("pelkor.txt"), "DB 1\r\n");
    vendor.Serve(QStringLiteral("pelkor/Sverige.zip"), "zip");
    EXPECT_EQ(setup.Http.Get(vendor.Url(QStringLiteral("pelkor.txt"))), "DB 1\r\n");
    EXPECT_EQ(setup.Http.Get(vendor.Url(QStringLiteral("pelkor.txt"))), "DB 1\r\n");
    EXPECT_EQ(setup.Http.Get(vendor.Url(QStringLiteral("pelkor/Sverige.zip"))), "zip");
    THttpClient other(vendor.Net());
    EXPECT_EQ(other.Get(vendor.Url(QStringLiteral("pelkor.txt"))), "DB 1\r\n");

    // The refused request and the one with credentials included: one connection for the first
    // client, its own for the second.
    const auto control = vendor.CallsTo(QStringLiteral("/pelkor.txt"));
    const auto archive = vendor.CallsTo(QStringLiteral("/pelkor/Sverige.zip"));
    ASSERT_EQ(control.size(), 3);
    ASSERT_EQ(archive.size(), 2);
    EXPECT_NE(control[0].ClientPort, 0);
    for (const auto& call : {control[1], archive[0], archive[1]})
        EXPECT_EQ(call.ClientPort, control[0].ClientPort);
    EXPECT_NE(control[2].ClientPort, control[0].ClientPort);
}

TEST(HttpClient, ControlFileAtTheRootNeverCarriesCredentials)
{
    VendorFixture vendor;
    ChallengeSetup setup(vendor);
    vendor.Serve(QStringLiteral("pelkor.txt"), "MIN_MAC_VER 0615\r\n");
    EXPECT_EQ(setup.Http.Get(vendor.Url(QStringLiteral("pelkor.txt"))), "MIN_MAC_VER 0615\r\n");
    // Even when the server asks for a login there, nothing is offered.
    vendor.Server().SetFault(QStringLiteral("/pelkor.txt"), Fault{Fault::Status, 401, {}});
    EXPECT_THROW(setup.Http.Get(vendor.Url(QStringLiteral("pelkor.txt"))), EHttpError);
    const auto calls = vendor.CallsTo(QStringLiteral("/pelkor.txt"));
    ASSERT_EQ(calls.size(), 2);
    for (const auto& call : calls)
        EXPECT_FALSE(call.AuthorizationSent);
}

TEST(HttpClient, WrongFolderPasswordFailsCleanlyAfterOneAttempt)
{
    VendorFixture vendor;
    ChallengeSetup setup(vendor);
    InstallationSettings wrong = vendor.Installation();
    wrong.PelkorPassword = QStringLiteral("not-the-password-9f3");
    setup.Device.SetInstallation(wrong);
    setup.Device.WebServer = vendor.Server().WebServer();
    vendor.Serve(QStringLiteral("pelkor/Sverige.zip"), "zip");

    try {
        setup.Http.Get(vendor.Url(QStringLiteral("pelkor/Sverige.zip")));
        FAIL() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.Status(), 401);
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(wrong.PelkorPassword));
        EXPECT_FALSE(vendor.ShowsSecret(QString::fromStdString(e.what())));
    }
    EXPECT_EQ(vendor.CallsTo(QStringLiteral("/pelkor/Sverige.zip")).size(), 2);
}

TEST(HttpClient, WithoutAnAuthenticationCallbackAChallengeIsAnError)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("quibbel/fw.txt"), "1,2,3,0,a.bin");
    THttpClient http(vendor.Net());
    EXPECT_THROW(http.Get(vendor.Url(QStringLiteral("quibbel/fw.txt"))), EHttpError);
    const auto calls = vendor.CallsTo(QStringLiteral("/quibbel/fw.txt"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FALSE(calls[0].AuthorizationSent);
}

TEST(FolderCredentials, OnlyTheProtectedFoldersOfTheInstallationsServerOverHttps)
{
    InstallationSettings s;
    s.PelkorUser = QStringLiteral("pu");
    s.PelkorPassword = QStringLiteral("pp");
    s.QuibbelUser = QStringLiteral("qu");
    s.QuibbelPassword = QStringLiteral("qp");
    const QString server = QStringLiteral("https://vendor.example:8443/");
    struct Case {
        const char* Url;
        const char* User; // nullptr: nothing offered
    };
    const Case cases[] = {
        {"https://vendor.example:8443/pelkor/Sverige.zip", "pu"},
        {"https://VENDOR.example:8443/quibbel/fw.txt", "qu"},
        {"https://vendor.example:8443/pelkor.txt", nullptr},
        {"https://vendor.example:8443/map.htm?x=/pelkor/", nullptr},
        {"https://elsewhere.example:8443/pelkor/Sverige.zip", nullptr},
        {"https://vendor.example/pelkor/Sverige.zip", nullptr},
        {"http://vendor.example:8443/pelkor/Sverige.zip", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        const auto credentials = FolderCredentialsFor(QString::fromLatin1(c.Url), server, s);
        if (c.User == nullptr) {
            EXPECT_FALSE(credentials.has_value());
        } else {
            ASSERT_TRUE(credentials.has_value());
            EXPECT_EQ(credentials->UserName, QString::fromLatin1(c.User));
        }
    }
}

TEST(HttpClient, FailuresSurfaceAsTheirOwnErrorTypes)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("fine.txt"), "fine");
    vendor.Server().SetFault(QStringLiteral("/broken.txt"), Fault{Fault::Status, 500, {}});
    vendor.Server().SetFault(QStringLiteral("/short.zip"), Fault{Fault::CutShort, 200, Pattern(200000)});
    vendor.Server().SetFault(QStringLiteral("/silent.txt"), Fault{Fault::Stall, 200, {}});
    THttpClient http(vendor.Net());

    auto failure = [&](const QString& relative) -> std::pair<std::exception_ptr, QString> {
        try {
            http.Get(vendor.Url(relative));
        } catch (const ENetError& e) {
            return {std::current_exception(), QString::fromStdString(e.what())};
        }
        return {};
    };

    const auto [missing, missingText] = failure(QStringLiteral("missing.txt"));
    EXPECT_THROW(std::rethrow_exception(missing), EHttpError);
    EXPECT_TRUE(missingText.contains(QStringLiteral("404")));
    try {
        std::rethrow_exception(failure(QStringLiteral("broken.txt")).first);
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.Status(), 500);
    }
    const auto [cut, cutText] = failure(QStringLiteral("short.zip"));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cutText.contains(QStringLiteral("i förtid")));
    THttpClient impatient(vendor.Net(700));
    EXPECT_THROW(impatient.Get(vendor.Url(QStringLiteral("silent.txt"))), ETransferStalled);
    // The server still serves other requests afterwards.
    EXPECT_EQ(http.Get(vendor.Url(QStringLiteral("fine.txt"))), "fine");
}

TEST(HttpClient, UntrustedCertificateAndUnreachableServerAreRefused)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("pelkor.txt"), "x");
    THttpClient untrusting{NetOptions{}};
    EXPECT_THROW(untrusting.Get(vendor.Url(QStringLiteral("pelkor.txt"))), ECertificateError);
    EXPECT_TRUE(vendor.CallsTo(QStringLiteral("/pelkor.txt")).isEmpty());

    const quint16 closedPort = ClosedLoopbackPort();
    THttpClient http(vendor.Net());
    EXPECT_THROW(http.Get(QStringLiteral("https://127.0.0.1:%1/pelkor.txt").arg(closedPort)), EHostUnreachable);
}

TEST(HttpClient, CredentialsGoNeitherIntoAddressesNorOverPlainHttp)
{
    THttpClient http;
    try {
        http.Get(QStringLiteral("https://user:hemligt-7q@127.0.0.1:1/pelkor.txt"));
        ADD_FAILURE() << "no error";
    } catch (const ENetError& e) {
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QStringLiteral("hemligt-7q")));
    }
    HttpRequest request;
    request.Url = QStringLiteral("http://127.0.0.1:1/api/Server.dll/datasnap/rest/TServerMethods1/DatabaseDate");
    request.Credentials = BasicCredentials{QStringLiteral("rest"), QStringLiteral("hemligt-8r")};
    try {
        http.Execute(request);
        ADD_FAILURE() << "no error";
    } catch (const ENetError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("https")));
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QStringLiteral("hemligt-8r")));
    }
}

// The web client and the REST connection of one device keep their connections together: one TLS
// connection serves both when they speak to one server. Both offer what libcurl decodes.
TEST(HttpClient, WebAndRestShareTheirConnectionsAndAcceptCompressedAnswers)
{
    VendorFixture vendor;
    const QByteArray control = QByteArray("DB 1 Sverige.zip\r\n").repeated(200);
    vendor.Serve(QStringLiteral("pelkor.txt"), control);
    TVigilPelkor device(vendor.Installation());
    GiveVendorClients(device);
    EXPECT_EQ(device.Http->Get(vendor.Url(QStringLiteral("pelkor.txt"))), control);
    const HttpResponse answer =
        device.Rest->Send("GET", device.Rest->Address(QStringLiteral("TServerMethods1/DatabaseDate")), {});
    EXPECT_EQ(answer.Status, 200) << answer.Body.constData();

    const auto web = vendor.CallsTo(QStringLiteral("/pelkor.txt"));
    const auto rest = vendor.CallsTo(QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/DatabaseDate"));
    ASSERT_EQ(web.size(), 1);
    ASSERT_FALSE(rest.isEmpty());
    EXPECT_EQ(rest.last().ClientPort, web[0].ClientPort);
    EXPECT_TRUE(web[0].Headers.value(QStringLiteral("accept-encoding")).contains(QStringLiteral("gzip")))
        << qPrintable(web[0].Headers.value(QStringLiteral("accept-encoding")));
}
