/*
 * Tests how TVigilPelkor handles two text control files that it fetches over HTTP from the vendor
 * fixture: pelkor.txt, searched by key with a line cursor the caller holds, and logger.txt, read
 * as whole-number or text values by key. Loading cleans out comments and blank lines, counts a
 * file left empty as a failure, caches a successful fetch and retries after a failed one. Without
 * an HTTP client nothing loads. The static helpers CleanStringList and PelkorTxtByte are checked
 * directly.
 */
#include "QtPrinters.h"
#include "VendorFixture.h"
#include "database/ControlFiles.h"
#include "device/VigilnavPelkor.h"
#include "net/HttpClient.h"

#include <gtest/gtest.h>

using vendorsim::Fault;

namespace {

// A device object that fetches its control files from the stand-in.
struct ControlFileSetup {
    // Points the device at the fixture's web server and at the Http member. Device keeps that
    // address, so a setup object has to stay where it was built.
    explicit ControlFileSetup(VendorFixture& vendor)
        : Http(vendor.Net())
    {
        Device.WebServer = vendor.Server().WebServer();
        Device.Http = &Http;
    }
    THttpClient Http;
    TVigilPelkor Device;
};

// Every search for `key` from the start, reusing the line index as callers do.
QStringList AllValues(const TVigilPelkor& device, const QString& key)
{
    QStringList values;
    int line = 0;
    QString found;
    // FindInPelkorTxt moves line past each match, so repeated calls return the matches in file
    // order until it returns false.
    while (device.FindInPelkorTxt(key, line, found))
        values << found;
    // The final failed search leaves found empty and the cursor at the line count, one past the
    // last line.
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(line, device.pelkortxt.size());
    return values;
}

} // namespace

TEST(ControlFiles, FindsKeysExactlyAndInFileOrder)
{
    VendorFixture vendor;
    // The lines test DBX (which only starts with DB), padding, an indented comment, a blank line,
    // a tab separator, bare LF and bare CR endings, a lowercase key, the single bytes E4 and F6,
    // and a bare DB with no value.
    vendor.Serve(QStringLiteral("pelkor.txt"),
                 "; databaser\r\n"
                 "DBX 0615010203040506 other.bin 01 00\r\n"
                 "   DB 0615000000000000 first.bin 0102 01   \r\n"
                 "    ; DB 0000000000000000 commented.bin 01 02\r\n"
                 "\r\n"
                 "DB\t0615000000000001 second.bin 01 02\n"
                 "db 0615000000000002 lowercase.bin 01 03\r"
                 "NAME_DB 01 V\xe4stra G\xf6taland\r\n"
                 "DB\r\n");
    ControlFileSetup setup(vendor);
    ASSERT_TRUE(setup.Device.LoadPelkorTxt());

    // Keys match exactly and case-sensitively, and values come back trimmed. DBX, db, NAME_DB, the
    // commented line and the bare DB line give nothing. A tab separates key from value just as a
    // space does.
    EXPECT_EQ(AllValues(setup.Device, QStringLiteral("DB")),
              (QStringList{QStringLiteral("0615000000000000 first.bin 0102 01"), QStringLiteral("0615000000000001 second.bin 01 02")}));
    // The file's E4 and F6 bytes come back as ä and ö.
    EXPECT_EQ(AllValues(setup.Device, QStringLiteral("NAME_DB")), QStringList{QString::fromUtf8("01 Västra Götaland")});
    EXPECT_EQ(AllValues(setup.Device, QStringLiteral("DBX")).size(), 1);

    // Searching again after the last line finds nothing.
    int line = 0;
    QString found;
    ASSERT_TRUE(setup.Device.FindInPelkorTxt(QStringLiteral("NAME_DB"), line, found));
    // Once the cursor has passed the only NAME_DB line, the next search from there fails.
    EXPECT_FALSE(setup.Device.FindInPelkorTxt(QStringLiteral("NAME_DB"), line, found));
}

TEST(ControlFiles, ControlFileIsFetchedOnceAndAFailedFetchIsRetried)
{
    VendorFixture vendor;
    ControlFileSetup setup(vendor);
    const struct {
        const char* What;
        Fault Failure;
    } failures[] = {{"server error", Fault{Fault::Status, 500, {}}},
                    {"body cut short", Fault{Fault::CutShort, 200, QByteArray(50000, 'A')}}};
    // A 500 status and a body that ends early both count as failures, and each one leaves
    // PelkorTxt_Loaded false so that the next call fetches again.
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.What);
        vendor.Server().SetFault(QStringLiteral("/pelkor.txt"), failure.Failure);
        EXPECT_FALSE(setup.Device.LoadPelkorTxt());
        EXPECT_FALSE(setup.Device.PelkorTxt_Loaded);
    }
    vendor.Server().ClearFaults();
    // With the faults cleared, the fixture still has no pelkor.txt to serve, so loading fails.
    EXPECT_FALSE(setup.Device.LoadPelkorTxt()); // no such file yet

    vendor.Serve(QStringLiteral("pelkor.txt"), "; kommentar\r\n\r\n   \r\n  ; indragen kommentar\r\n");
    // Comments and blank lines only, including padded and indented ones, leave nothing after
    // cleaning, and that counts as a failed load.
    EXPECT_FALSE(setup.Device.LoadPelkorTxt());
    EXPECT_FALSE(setup.Device.PelkorTxt_Loaded);

    vendor.Serve(QStringLiteral("pelkor.txt"), "MIN_MAC_VER 0615\r\n");
    EXPECT_TRUE(setup.Device.LoadPelkorTxt());
    const qsizetype fetches = vendor.CallsTo(QStringLiteral("/pelkor.txt")).size();
    vendor.Serve(QStringLiteral("pelkor.txt"), "MIN_MAC_VER 0616\r\n");
    EXPECT_TRUE(setup.Device.LoadPelkorTxt());
    // The second load makes no new request and keeps the 0615 line even though the server now
    // serves 0616: once loaded, the file is cached.
    EXPECT_EQ(vendor.CallsTo(QStringLiteral("/pelkor.txt")).size(), fetches);
    EXPECT_EQ(setup.Device.pelkortxt, QStringList{QStringLiteral("MIN_MAC_VER 0615")});
}

TEST(ControlFiles, WithoutHttpClientNothingIsLoaded)
{
    TVigilPelkor device;
    EXPECT_FALSE(device.LoadPelkorTxt());
    EXPECT_FALSE(device.LoadLoggerIni());
    // With no logger.txt loaded, GetIniInt answers -1, just as it does for a missing key.
    EXPECT_EQ(device.GetIniInt(QStringLiteral("PELKOR_FW")), -1);
}

TEST(ControlFiles, CleanStringListTrimsAndDropsCommentsAndBlanks)
{
    QStringList lines = {QStringLiteral("  A 1 "), QStringLiteral("\t"), QStringLiteral(" ;x"), QStringLiteral("B\t2")};
    // Each line is trimmed. A line that is empty or starts with ';' after trimming is dropped, and
    // a tab inside a line is kept. The return value tells whether any line is left.
    EXPECT_TRUE(TVigilPelkor::CleanStringList(lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("A 1"), QStringLiteral("B\t2")}));
    QStringList nothing = {QStringLiteral(";"), QString()};
    EXPECT_FALSE(TVigilPelkor::CleanStringList(nothing));
    EXPECT_TRUE(nothing.isEmpty());
}

TEST(ControlFiles, PelkorTxtByteReadsHexPairsAndRejectsOthers)
{
    const QString text = QStringLiteral("0aFF");
    int index = 0;
    // Reads two hex digits of either case at index and moves the index by 2: "0a" gives 10, then
    // "FF" gives 255.
    EXPECT_EQ(TVigilPelkor::PelkorTxtByte(index, text), 10);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(TVigilPelkor::PelkorTxtByte(index, text), 255);
    EXPECT_EQ(index, 4);
    // At index 4 no pair is left, so it throws EConvertError.
    EXPECT_THROW(TVigilPelkor::PelkorTxtByte(index, text), EConvertError);
    // A non-hex digit, a sign, a leading space or a lone digit throws and leaves the index where
    // it was.
    for (const char* bad : {"0g", "-1", " 1", "1"}) {
        int at = 0;
        EXPECT_THROW(TVigilPelkor::PelkorTxtByte(at, QString::fromLatin1(bad)), EConvertError) << bad;
        EXPECT_EQ(at, 0);
    }
}

TEST(ControlFiles, LoggerIniValuesByExactKey)
{
    VendorFixture vendor;
    ControlFileSetup setup(vendor);
    // Before logger.txt exists, loading fails.
    EXPECT_FALSE(setup.Device.LoadLoggerIni());
    vendor.Serve(QStringLiteral("logger.txt"),
                 "; lägsta versioner\r\n"
                 "PELKOR_FW_OLD 100\r\n"
                 "PELKOR_FW   526\r\n"
                 "PELKOR_GPRS_FW tolv\r\n"
                 "VIGILNAV_FW 259\r\n"
                 "VIGILNAV_FW 999\r\n"
                 "BIG 99999999999\r\n"
                 "X 1\r\n");
    ASSERT_TRUE(setup.Device.LoadLoggerIni());

    const struct {
        const char* Key;
        int Value;
    } cases[] = {{"PELKOR_FW", 526}, {"VIGILNAV_FW", 259}, {"PELKOR_GPRS_FW", -1}, {"MISSING", -1},
                 {"pelkor_fw", -1},  {"BIG", -1},         {"X", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(setup.Device.GetIniInt(QString::fromLatin1(c.Key)), c.Value) << c.Key;
    // GetIniString returns the raw value where GetIniInt fails, and an empty string for a missing
    // key.
    EXPECT_EQ(setup.Device.GetIniString(QStringLiteral("PELKOR_GPRS_FW")), QStringLiteral("tolv"));
    EXPECT_EQ(setup.Device.GetIniString(QStringLiteral("MISSING")), QString());
}
