/*
 * Tests DownloadCameraCache against files served by VendorFixture. A zip whose one member holds
 * raw FileRecords is served at ArchivePath, and the device, given vendor clients, fetches it into
 * a CameraCache. The tests check the record count, the status and user of the last request, and
 * that a failed fetch leaves the cache empty so a later call can succeed.
 */
#include "VendorFixture.h"
#include "ZipWriter.h"

#include "cameras/CameraCache.h"
#include "database/RecordConversions.h"
#include "device/VigilnavPelkor.h"
#include "flows/VendorClients.h"

#include <gtest/gtest.h>

namespace {

const QString ArchivePath = QStringLiteral("quibbel/Vigilnav.OUT.zip");

// Builds count records 0.01 degrees of latitude apart, starting at 57.0, 12.0, stored as raw
// FileRecord bytes.
QByteArray CameraArchive(int count)
{
    std::vector<FileRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back(KameraPosToFileRecord(KameraPos{57.0f + 0.01f * float(i), 12.0f, 50, 1}));
    return BuildZip({{QStringLiteral("Vigilnav.OUT"),
                      QByteArray(reinterpret_cast<const char*>(records.data()), qsizetype(records.size() * sizeof(FileRecord)))}});
}

struct CameraCacheDownload : ::testing::Test {
    VendorFixture vendor;
    // Members are built before the constructor body runs, and vendor is declared before device, so
    // vendor.Installation() exists by then.
    CameraCacheDownload() { GiveVendorClients(device); }

    TVigilPelkor device{vendor.Installation()};
    CameraCache cache;
};

} // namespace

TEST_F(CameraCacheDownload, FetchesTheCameraFileWithTheSecondFamilysCredentials)
{
    vendor.Serve(ArchivePath, CameraArchive(3));
    ASSERT_TRUE(DownloadCameraCache(device, cache)) << cache.ErrorString.toStdString();
    EXPECT_EQ(cache.NumDb(), 3);
    const auto calls = vendor.CallsTo(QStringLiteral("/") + ArchivePath);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().Status, 200);
    // The last request must carry the Quibbel user from the server options.
    EXPECT_EQ(calls.last().User, vendor.Server().Options().Quibbel.User);
}

TEST_F(CameraCacheDownload, AFailureLeavesTheCacheEmptySoTheNextCallTriesAgain)
{
    // Nothing is served yet, so the fetch fails.
    EXPECT_FALSE(DownloadCameraCache(device, cache));
    EXPECT_TRUE(cache.Empty());

    vendor.Serve(ArchivePath, "no zip at all");
    EXPECT_FALSE(DownloadCameraCache(device, cache));
    EXPECT_TRUE(cache.Empty());

    vendor.Serve(ArchivePath, CameraArchive(2));
    EXPECT_TRUE(DownloadCameraCache(device, cache));
    EXPECT_EQ(cache.NumDb(), 2);
}
