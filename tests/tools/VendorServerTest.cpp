#include "DataFolder.h"
#include "QtPrinters.h"
#include "VendorFixture.h"

#include <httplib.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A raw client: sends paths exactly as written, so the stand-in's own checks are what is tested.
std::unique_ptr<httplib::SSLClient> RawClient(VendorFixture& vendor, const vendorsim::Credentials* login = nullptr)
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", vendor.Server().HttpsPort());
    client->set_ca_cert_path(vendor.Server().CaFile().toStdString());
    client->enable_server_certificate_verification(true);
    client->set_url_encode(false);
    if (login != nullptr)
        client->set_basic_auth(login->User.toStdString(), login->Password.toStdString());
    return client;
}

int StatusOf(const httplib::Result& result)
{
    // -1 marks a request that got no response at all; no expected status equals it, so a dropped
    // connection fails the comparison.
    return result ? result->status : -1;
}

} // namespace

TEST(VendorServer, RejectsMalformedPathsAndEscapes)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("pelkor.txt"), "x");
    // A symlink from the data folder to /etc; the 404 for /system/passwd below shows the server
    // does not serve through it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), vendor.Server().DataFolder() + QStringLiteral("/system")));
    const auto& pelkor = vendor.Server().Options().Pelkor;
    auto client = RawClient(vendor, &pelkor);

    // Dot segments, encoded dots or slashes, an empty segment and backslashes are malformed (400),
    // while a folder path and a missing file get 404.
    const struct {
        const char* Path;
        int Status;
    } cases[] = {
        {"/pelkor.txt", 200},
        {"/pelkor/../pelkor.txt", 400},
        {"/%2e%2e/%2e%2e/etc/passwd", 400},
        {"/pelkor%2f..%2fpelkor.txt", 400},
        {"/./pelkor.txt", 400},
        {"//etc/passwd", 400},
        {"/pelkor\\..\\pelkor.txt", 400},
        {"/system/passwd", 404},
        {"/pelkor/", 404},
        {"/nothing.txt", 404},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusOf(client->Get(c.Path)), c.Status) << c.Path;
}

TEST(VendorServer, ProtectedFoldersAndRestWantTheirOwnCredentials)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("pelkor/Sverige.zip"), "zip");
    vendor.Serve(QStringLiteral("quibbel/fw.txt"), "fw");
    const auto& o = vendor.Server().Options();
    const vendorsim::Credentials wrong{o.Pelkor.User, QStringLiteral("fel")};
    const std::string date = "/api/Server.dll/datasnap/rest/TServerMethods1/DatabaseDate";

    // The upper-case folder answers 401 without credentials but 404 with Pelkor's, so credentials
    // are checked before the file is looked up; REST accepts only the Rest login.
    const struct {
        const vendorsim::Credentials* Login;
        std::string Path;
        int Status;
    } cases[] = {
        {nullptr, "/pelkor/Sverige.zip", 401},    {&wrong, "/pelkor/Sverige.zip", 401},
        {&o.Quibbel, "/pelkor/Sverige.zip", 401}, {&o.Pelkor, "/pelkor/Sverige.zip", 200},
        {&o.Pelkor, "/quibbel/fw.txt", 401},      {&o.Quibbel, "/quibbel/fw.txt", 200},
        {&o.Pelkor, "/PELKOR/Sverige.zip", 404},  {nullptr, "/PELKOR/Sverige.zip", 401},
        {nullptr, date, 401},                     {&o.Pelkor, date, 401},
        {&o.Rest, date, 200},
    };
    for (const auto& c : cases) {
        // A fresh client per case, so no credentials carry over from the one before.
        const auto result = RawClient(vendor, c.Login)->Get(c.Path.c_str());
        EXPECT_EQ(StatusOf(result), c.Status) << c.Path;
        if (c.Status == 401) {
            // A missing response also fails here, since result is checked first.
            EXPECT_TRUE(result && result->has_header("WWW-Authenticate")) << c.Path;
        }
    }
}

TEST(VendorServer, RejectsWrongVerbsAndUnknownMethods)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("pelkor.txt"), "x");
    auto client = RawClient(vendor, &vendor.Server().Options().Rest);
    const std::string rest = "/api/Server.dll/datasnap/rest/TServerMethods1/";

    EXPECT_EQ(StatusOf(client->Post("/pelkor.txt", "x", "text/plain")), 405);
    EXPECT_EQ(StatusOf(client->Put("/pelkor.txt", "x", "text/plain")), 405);
    EXPECT_EQ(StatusOf(client->Delete("/pelkor.txt")), 405);
    // The quoted Log method takes only POST and DatabaseDate only GET. The unquoted name, an
    // unknown method and another class get 404; a body with an extra field or ReverseGeo with no
    // arguments gets 400.
    EXPECT_EQ(StatusOf(client->Get((rest + "%22Log%22").c_str())), 405);
    EXPECT_EQ(StatusOf(client->Post((rest + "DatabaseDate").c_str(), "{}", "application/json")), 405);
    EXPECT_EQ(StatusOf(client->Post((rest + "Log").c_str(), R"({"log":"x"})", "application/json")), 404);
    EXPECT_EQ(StatusOf(client->Post((rest + "%22Log%22").c_str(), R"({"log":"x","extra":1})", "application/json")), 400);
    EXPECT_EQ(StatusOf(client->Get((rest + "Unknown").c_str())), 404);
    EXPECT_EQ(StatusOf(client->Get((rest + "ReverseGeo").c_str())), 400);
    EXPECT_EQ(StatusOf(client->Get((rest + "ListPelkorFirmware/1/0A1B2C").c_str())), 400);
    EXPECT_EQ(StatusOf(client->Get("/api/Server.dll/datasnap/rest/TOther/DatabaseDate")), 404);
    // The same quoted Log call with exactly one field succeeds, so each earlier failure came from
    // its verb, name or body alone.
    EXPECT_EQ(StatusOf(client->Post((rest + "%22Log%22").c_str(), R"({"log":"x"})", "application/json")), 200);
}

TEST(VendorServer, InstallationSettingsPointAtItAndShowNoPassword)
{
    VendorFixture vendor;
    const QString path = vendor.Server().WriteInstallation();
    // Neither group nor others may read the installation file, which holds the passwords read back
    // below.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const InstallationSettings settings = vendor.Installation();
    EXPECT_EQ(settings.WebServer, vendor.Server().WebServer());
    EXPECT_EQ(settings.RestPort, vendor.Server().HttpsPort());
    EXPECT_EQ(settings.FtpPort, vendor.Server().FtpPort());
    EXPECT_EQ(settings.CaFile, vendor.Server().CaFile());
    EXPECT_EQ(settings.QuibbelPassword, vendor.Server().Options().Quibbel.Password);
    EXPECT_FALSE(settings.SecretsReadableByOthers());

    const QString shown = vendor.Server().InstallationIniForDisplay();
    EXPECT_TRUE(shown.contains(QStringLiteral("WebServer=") + vendor.Server().WebServer()));
    // The display form names the web server but none of the three passwords.
    EXPECT_FALSE(vendor.ShowsSecret(shown));
}

TEST(VendorSampleData, ControlValuesAreReplacedOrAddedInTheVendorsOwnTextForm)
{
    QTemporaryDir dir;
    vendorsim::SeedSampleData(dir.path(), QStringLiteral("https://127.0.0.1:1/"));
    const QString pelkor = dir.filePath(QStringLiteral("pelkor.txt"));
    // An existing CURRENT_MAC_VER line is replaced in place, keeping its neighbours and CRLF
    // endings; PELKOR_FW in logger.txt likewise; ny.txt is absent and is created with just the one
    // line.
    vendorsim::SetControlValue(pelkor, QStringLiteral("CURRENT_MAC_VER"), QStringLiteral("0616"));
    vendorsim::SetControlValue(dir.filePath(QStringLiteral("logger.txt")), QStringLiteral("PELKOR_FW"), QStringLiteral("600"));
    vendorsim::SetControlValue(dir.filePath(QStringLiteral("ny.txt")), QStringLiteral("VIGILNAV_FW"), QStringLiteral("1"));

    QFile file(pelkor);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("MIN_MAC_VER 0615\r\nCURRENT_MAC_VER 0616\r\nLATEST_MAC64_SOFT ")) << text.constData();
    EXPECT_EQ(text.count("CURRENT_MAC_VER"), 1);
    // The leading comment line is kept byte for byte.
    EXPECT_TRUE(text.startsWith("; Styrfil f\xf6r PelkorLoader\r\n"));

    QFile logger(dir.filePath(QStringLiteral("logger.txt")));
    ASSERT_TRUE(logger.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logger.readAll().contains("\r\nPELKOR_FW 600\r\nPELKOR_GPRS_FW 526\r\n"));
    QFile added(dir.filePath(QStringLiteral("ny.txt")));
    ASSERT_TRUE(added.open(QIODevice::ReadOnly));
    EXPECT_EQ(added.readAll(), QByteArray("VIGILNAV_FW 1\r\n"));
}
