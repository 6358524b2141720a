#include "FileBytes.h"
#include "QtPrinters.h"
#include "VendorFixture.h"
#include "device/VigilnavPelkor.h"
#include "net/FtpClient.h"
#include "net/NetErrors.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every byte value, line ends of all kinds and a lone CR at the end: what a text-mode transfer
// would alter.
QByteArray BinaryContent()
{
    QByteArray bytes;
    for (int round = 0; round < 700; ++round) {
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
        bytes.append("\r\n\n\r");
    }
    return bytes + '\r';
}

struct FtpSetup {
    explicit FtpSetup(VendorFixture& vendor)
        : Ftp(vendor.Net())
    {
        Device.SetInstallation(vendor.Installation());
        Device.ftp = &Ftp;
    }
    TFtpClient Ftp;
    TVigilPelkor Device;
};

} // namespace

TEST(FtpClient, UploadArrivesByteForByteOverTlsInPassiveBinaryMode)
{
    VendorFixture vendor;
    FtpSetup setup(vendor);
    const QByteArray content = BinaryContent();
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    setup.Ftp.OnWork = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    };

    ASSERT_TRUE(setup.Device.ConnectQuibbel());
    setup.Ftp.Put(content, QStringLiteral("Mina kameror.Vigilnav"));
    setup.Ftp.Disconnect();

    EXPECT_EQ(ReadAll(vendor.Server().UploadFolder() + QStringLiteral("/Mina kameror.Vigilnav")), content);
    EXPECT_EQ(lastDone, content.size());
    EXPECT_EQ(lastTotal, content.size());
    QStringList commands;
    for (const auto& call : vendor.Server().Calls())
        commands << call.Method;
    EXPECT_EQ(commands.first(), QStringLiteral("AUTH"));
    EXPECT_LT(commands.indexOf(QStringLiteral("AUTH")), commands.indexOf(QStringLiteral("USER")));
    EXPECT_TRUE(commands.contains(QStringLiteral("TYPE")));
    EXPECT_TRUE(commands.contains(QStringLiteral("EPSV")) || commands.contains(QStringLiteral("PASV")));
}

TEST(FtpClient, WrongPasswordGivesFalseWithoutShowingIt)
{
    VendorFixture vendor;
    FtpSetup setup(vendor);
    const QByteArray wrong = "fel-losenord-4711";

    EXPECT_FALSE(setup.Device.ConnectFTP(vendor.Server().Options().Quibbel.User.toUtf8(), wrong));
    EXPECT_FALSE(setup.Ftp.Connected());
    EXPECT_FALSE(setup.Ftp.LastError.isEmpty());
    EXPECT_FALSE(setup.Ftp.LastError.contains(QString::fromUtf8(wrong)));
    bool refused = false;
    for (const auto& call : vendor.Server().Calls())
        refused = refused || (call.Method == QLatin1String("PASS") && call.Status == 530);
    EXPECT_TRUE(refused);
}

TEST(FtpClient, WithoutClientOrServerThereIsNoConnection)
{
    TVigilPelkor device;
    EXPECT_FALSE(device.ConnectQuibbel());

    VendorFixture vendor;
    FtpSetup setup(vendor);
    InstallationSettings settings = vendor.Installation();
    settings.FtpHost.clear();
    setup.Device.SetInstallation(settings);
    setup.Device.ftp = &setup.Ftp;
    EXPECT_FALSE(setup.Device.ConnectQuibbel());
}

TEST(FtpClient, OnlyPlainFileNamesAreUploaded)
{
    VendorFixture vendor;
    FtpSetup setup(vendor);
    ASSERT_TRUE(setup.Device.ConnectQuibbel());
    for (const char* name : {"../utanfor.bin", "/etc/x", "a\r\nDELE b", "", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(setup.Ftp.Put("x", QString::fromLatin1(name)), ENetError);
    }
    for (const auto& call : vendor.Server().Calls())
        EXPECT_NE(call.Method, QStringLiteral("STOR"));
}
