/*
 * Drives TServerMethods1Client through a TRestConnection against the vendor fixture's REST
 * service, checking both the answers and the requests the server recorded. GET methods carry their
 * arguments as path segments, Log posts a JSON object, and each method's command is prepared once
 * per client and reused. Failures surface as typed exceptions: EHttpError with the status,
 * ERestAnswerError for an answer that cannot be converted, ETransferStalled for a stalled
 * transfer. Coordinates are formatted per locale, and a refused password never appears in the
 * error text.
 */
#include "QtPrinters.h"
#include "VendorFixture.h"
#include "common/DeviceSerial.h"
#include "device/VigilnavPelkor.h"
#include "net/NetErrors.h"
#include "server/ClientClassesUnit1.h"
#include "server/RestConnection.h"
#include "server/RestEnvelope.h"
#include "server/ServerArguments.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using vendorsim::Fault;

namespace {

// The path prefix every REST method is addressed under, as the server records it.
const QString RestRoot = QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/");

// stallTimeoutMs goes to the fixture's network. The default of 30000 gives ordinary calls room,
// and a short value lets a stalled answer fail quickly.
std::unique_ptr<TRestConnection> ConnectionTo(VendorFixture& vendor, int stallTimeoutMs = 30000)
{
    auto connection = std::make_unique<TRestConnection>(vendor.Net(stallTimeoutMs));
    connection->Configure(vendor.Installation());
    return connection;
}

// The server records calls from every service; only the REST ones are kept, in call order.
QList<vendorsim::RecordedCall> RestCalls(VendorFixture& vendor)
{
    QList<vendorsim::RecordedCall> calls;
    for (const auto& call : vendor.Server().Calls()) {
        if (call.Service == QLatin1String("REST"))
            calls.append(call);
    }
    return calls;
}

} // namespace

TEST(RestClient, GetArgumentsTravelAsEncodedPathSegmentsWithTheCallersTexts)
{
    VendorFixture vendor;
    vendorsim::RestData data;
    data.FirmwareByHardware.insert(QStringLiteral("0A1B2C"), {QStringLiteral("P214c0.bin"), QStringLiteral("P214b3.bin")});
    data.MinimumFirmwareByHardware.insert(QStringLiteral("0A1B2C"), QStringLiteral("2.14c0"));
    data.PlaceByCoordinate.insert(QStringLiteral("57.50000;11.97000"), QStringLiteral("12;Storgatan;Göteborg;Sverige"));
    vendor.Server().SetRestData(data);
    auto connection = ConnectionTo(vendor);
    TServerMethods1Client client(connection.get());

    // DeviceSerial(1).Hex() gives 16 hex digits, as the first argument of the recorded call 0
    // shows.
    const QJsonArray files = client.ListPelkorFirmware(DeviceSerial(1).Hex(), QStringLiteral("0A1B2C"));
    EXPECT_EQ(files.toVariantList(), QVariantList({QStringLiteral("P214c0.bin"), QStringLiteral("P214b3.bin")}));
    // Hardware the server does not know gives an empty array rather than an error.
    EXPECT_TRUE(client.ListPelkorFirmware(DeviceSerial(0xFEDCBA9876543210ULL).Hex(), QStringLiteral("FFFFFF")).isEmpty());
    EXPECT_TRUE(client.OkPelkorFirmware(QStringLiteral("0A1B2C"), QStringLiteral("2.14c0")));
    // The server accepts the listed minimum version 2.14c0 and refuses 2.14b3 for the same
    // hardware.
    EXPECT_FALSE(client.OkPelkorFirmware(QStringLiteral("0A1B2C"), QStringLiteral("2.14b3")));
    const QString place = client.ReverseGeo(CoordinateArgument(57.5, 11.97, QLocale(QLocale::Swedish, QLocale::Sweden)));
    EXPECT_EQ(place, QStringLiteral("12;Storgatan;Göteborg;Sverige"));

    const auto calls = RestCalls(vendor);
    // Five calls: two firmware lists, two firmware checks and one place lookup.
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[0].Arguments, (QStringList{QStringLiteral("0000000000000001"), QStringLiteral("0A1B2C")}));
    EXPECT_EQ(calls[1].Arguments.first(), QStringLiteral("FEDCBA9876543210"));
    // The arguments arrive as the caller's texts, in the order given.
    EXPECT_EQ(calls[3].Arguments, (QStringList{QStringLiteral("0A1B2C"), QStringLiteral("2.14b3")}));
    EXPECT_EQ(calls[4].Method, QStringLiteral("ReverseGeo"));
    // The decimal commas survive the path encoding unchanged.
    EXPECT_EQ(calls[4].Arguments, QStringList{QStringLiteral("57,50000;11,97000")});
    for (const auto& call : calls) {
        EXPECT_EQ(call.Verb, QStringLiteral("GET"));
        EXPECT_EQ(call.User, vendor.Server().Options().Rest.User);
        EXPECT_EQ(call.Headers.value(QStringLiteral("pragma")), QStringLiteral("no-cache"));
    }
}

TEST(RestClient, CoordinatesFollowTheGivenLocale)
{
    // Five decimals each, a ';' between latitude and longitude, and the decimal sign taken from
    // the locale.
    EXPECT_EQ(CoordinateArgument(57.5, 11.97, QLocale(QLocale::Swedish, QLocale::Sweden)), QStringLiteral("57,50000;11,97000"));
    EXPECT_EQ(CoordinateArgument(-33.85, 151.2, QLocale::c()), QStringLiteral("-33.85000;151.20000"));
    // A Swedish locale writes its own minus sign (U+2212); the server reads only the ASCII one.
    EXPECT_EQ(CoordinateArgument(64.1, -21.9, QLocale(QLocale::Swedish, QLocale::Sweden)), QStringLiteral("64,10000;-21,90000"));
}

TEST(RestClient, EachMethodIsPreparedOnceAndReused)
{
    VendorFixture vendor;
    auto connection = ConnectionTo(vendor);
    TServerMethods1Client client(connection.get());
    client.DatabaseDate();
    client.DatabaseDate();
    // The second DatabaseDate reuses its prepared command, so the count rises only for a method
    // not seen before. All three calls still reach the server.
    EXPECT_EQ(client.PreparedCommands(), 1);
    client.OkPelkorFirmware(QStringLiteral("000001"), QStringLiteral("2.14c0"));
    EXPECT_EQ(client.PreparedCommands(), 2);
    EXPECT_EQ(RestCalls(vendor).size(), 3);
}

TEST(RestClient, LogPostsTheJsonObjectToTheQuotedMethodName)
{
    VendorFixture vendor;
    auto connection = ConnectionTo(vendor);
    TServerMethods1Client client(connection.get());
    const QString line = QStringLiteral("PelkorLoader 6.21 260728 Linux dator anna 0000000000000001 Pelkor 2.14c0 AT45 ttyUSB0");

    EXPECT_TRUE(client.Log(QJsonObject{{QStringLiteral("log"), line}}));

    const auto calls = RestCalls(vendor);
    ASSERT_EQ(calls.size(), 1);
    // For Log the method name appears in double quotes in the path, unlike the GET methods.
    EXPECT_EQ(calls[0].Path, RestRoot + QStringLiteral("\"Log\""));
    EXPECT_EQ(calls[0].Method, QStringLiteral("Log"));
    EXPECT_EQ(calls[0].Verb, QStringLiteral("POST"));
    EXPECT_EQ(calls[0].Headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
    EXPECT_EQ(calls[0].Status, 200);
    // The body is the caller's JSON object unchanged.
    EXPECT_EQ(QJsonDocument::fromJson(calls[0].Body).object(), QJsonObject({{QStringLiteral("log"), line}}));
}

TEST(RestClient, DatabaseDateInBothTextFormsAndWithoutConnection)
{
    VendorFixture vendor;
    auto connection = ConnectionTo(vendor);
    TVigilPelkor device;
    // Without a REST connection, DatabaseDate returns 1899-12-31 00:00 instead of calling the
    // server.
    EXPECT_EQ(device.DatabaseDate(), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    device.Rest = connection.get();

    const struct {
        const char* Text;
        QDateTime Expected;
    } cases[] = {
        {"2026-01-10 08:00:00.000", QDateTime(QDate(2026, 1, 10), QTime(8, 0))},
        {"2025-12-31 23:59:58.250", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58, 250))},
        {"2026-02-01T06:30:00", QDateTime(QDate(2026, 2, 1), QTime(6, 30))},
    };
    for (const auto& c : cases) {
        vendorsim::RestData data;
        data.DatabaseDate = QString::fromLatin1(c.Text);
        vendor.Server().SetRestData(data);
        EXPECT_EQ(device.DatabaseDate(), c.Expected) << c.Text;
    }
}

TEST(RestClient, FailuresAndUnconvertibleAnswersRaise)
{
    VendorFixture vendor;
    auto connection = ConnectionTo(vendor);
    TServerMethods1Client client(connection.get());
    const QString dateMethod = RestRoot + QStringLiteral("DatabaseDate");
    const QString okMethod = RestRoot + QStringLiteral("OkPelkorFirmware/000001/2.14c0");

    // A 500 answer raises EHttpError carrying that status.
    vendor.Server().SetFault(dateMethod, Fault{Fault::Status, 500, {}});
    try {
        client.DatabaseDate();
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.Status(), 500);
    }
    // Cut-off JSON, an empty result array, a missing result key, a top-level array and date text
    // that cannot be read each raise ERestAnswerError.
    const QByteArray unconvertible[] = {"{\"result\":[", "{\"result\":[]}", "{\"answer\":[true]}", "[true]", "{\"result\":[\"10 jan\"]}"};
    for (const QByteArray& body : unconvertible) {
        vendor.Server().SetFault(dateMethod, Fault{Fault::Body, 200, body});
        EXPECT_THROW(client.DatabaseDate(), ERestAnswerError) << body.constData();
    }
    // A boolean answer sent as the string "true" instead of JSON true is refused.
    vendor.Server().SetFault(okMethod, Fault{Fault::Body, 200, "{\"result\":[\"true\"]}"});
    EXPECT_THROW(client.OkPelkorFirmware(QStringLiteral("000001"), QStringLiteral("2.14c0")), ERestAnswerError);
    vendor.Server().SetFault(okMethod, Fault{Fault::Stall, 200, {}});
    // This connection gives up after 700 on a stalled transfer, so the stall raises
    // ETransferStalled quickly.
    auto impatient = ConnectionTo(vendor, 700);
    EXPECT_THROW(TServerMethods1Client(impatient.get()).OkPelkorFirmware(QStringLiteral("000001"), QStringLiteral("2.14c0")),
                 ETransferStalled);
}

TEST(RestClient, WrongPasswordIsRefusedAndNeverShown)
{
    VendorFixture vendor;
    auto connection = ConnectionTo(vendor);
    // A wrong password, so the server answers 401.
    connection->Password = QStringLiteral("fel-rest-losen-88");
    TServerMethods1Client client(connection.get());
    try {
        client.DatabaseDate();
        FAIL() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.Status(), 401);
        // The error text must contain neither the wrong password nor any secret the fixture knows.
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(connection->Password));
        EXPECT_FALSE(vendor.ShowsSecret(QString::fromStdString(e.what())));
    }
}
