/*
 * Runs DownloadDatabaseList and DownloadDatabase against a served Rig, from the control file to
 * the zip archive. The image is extracted, its flash map and cameras are checked, and it is copied
 * into a buffer of DatabaseBufferSize. The list call takes a flag that fetches every entry at once
 * and a serial number that must be readable. A failed fetch leaves Downloaded false, frees the
 * entry's buffer and sets ErrorString. The Vigilnav path turns a record file into the image and
 * counts its Nordic positions.
 */
#include "ServedDatabase.h"

#include "QtPrinters.h"
#include "records/PositionRecords.h"
#include "records/Pelkor.MapData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace served;

namespace {

std::vector<uint8_t> SmallDemoImage()
{
    // The image is generated once and copied on each call.
    static const std::vector<uint8_t> image = GeneratePelkorImage(SmallSpec());
    return image;
}

} // namespace

TEST(DownloadDatabase, ListsThenFetchesChecksAndTrims)
{
    Rig rig;
    rig.AsPelkor128();
    rig.ServeControlFile(DemoPelkorTxt({Unit128, {0x00, 0x02, 0x02, 2, 1}}));
    const QByteArray archive = Archive(SmallDemoImage());
    rig.vendor.Serve(ArchivePath, archive);

    // false only lists the entries, leaving the fetch to DownloadDatabase.
    ASSERT_TRUE(rig.d.DownloadDatabaseList(false, 0x1234));
    ASSERT_EQ(rig.d.NumDB, 1);
    DatabaseListStruct& e = rig.d.DatabaseList[0];
    EXPECT_EQ(e.Description, QStringLiteral("Fartkameror och ISA-data för Norden och Europa (128Mbit)"));
    EXPECT_FALSE(e.Downloaded);
    EXPECT_TRUE(e.buffer.empty()); // listing costs no image memory

    ASSERT_TRUE(rig.d.DownloadDatabase(0, 0x1234)) << rig.d.ErrorString.toStdString();
    EXPECT_TRUE(e.Downloaded);
    EXPECT_EQ(e.Filesize, uint32_t(archive.size()));
    EXPECT_EQ(e.FileDate, QDateTime(QDate(2025, 4, 15), QTime(13, 33, 42)));
    EXPECT_EQ(e.memsize, SmallDemoImage().size());
    // The buffer always has DatabaseBufferSize bytes, while memsize holds the image's own length.
    EXPECT_EQ(e.buffer.size(), DatabaseBufferSize);
    EXPECT_EQ(rig.log.lines, QStringList{QStringLiteral("Laddar hem databas...")});

    PelkorFlashMapState map;
    QString error;
    ASSERT_TRUE(ParsePelkorFlashMap(e.buffer.data(), FlashSize128, map, error));
    EXPECT_FALSE(map.PelkorFlashRecord.Firmware.InUse);
    EXPECT_FALSE(map.PelkorFlashRecord.Sound.InUse);
    EXPECT_TRUE(map.PelkorFlashRecord.Stolen.InUse);
    EXPECT_TRUE(map.PelkorFlashRecord.Log.InUse);
    EXPECT_EQ(e.TopAddress, map.PelkorFlashFirstFree);
    // TopAddress is the first free address of the flash map, which here is the image size minus
    // the firmware and sound bytes.
    EXPECT_EQ(e.TopAddress, SmallDemoImage().size() - SmallSpec().FirmwareBytes - SmallSpec().SoundBytes);

    // Listing with Download fetches at once; an unreadable serial number lists nothing.
    ASSERT_TRUE(rig.d.DownloadDatabaseList(true, 0x1234));
    EXPECT_TRUE(rig.d.DatabaseList[0].Downloaded);
    // Serial number 1 cannot be read, so the listing fails and the earlier catalogue is cleared.
    EXPECT_FALSE(rig.d.DownloadDatabaseList(true, 1));
    EXPECT_EQ(rig.d.NumDB, 0);
    EXPECT_TRUE(rig.d.DatabaseList.empty());
}

TEST(DownloadDatabase, BadArchivesFailWithAReason)
{
    const std::vector<uint8_t> image = SmallDemoImage();
    const QByteArray good = Archive(image);
    std::vector<uint8_t> badMap = image;
    badMap[1] = 0;
    std::vector<uint8_t> badCamera = image;
    {
        PelkorFlashMapState map;
        QString error;
        ParsePelkorFlashMap(image.data(), FlashSize128, map, error);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A NaN is written 40 bytes into the camera area.
        std::memcpy(badCamera.data() + map.PelkorFlashRecord.Cam.Start + 40, &nan, 4);
    }
    std::vector<uint8_t> oversized = image;
    // One byte more than the buffer holds, while exact fills it to the last byte.
    oversized.resize(DatabaseBufferSize + 1, 0xFF);
    std::vector<uint8_t> exact = image;
    exact.resize(DatabaseBufferSize, 0xFF);
    QByteArray bomb = Archive(std::vector<uint8_t>(DatabaseBufferSize + 4096, 0));
    // The archive's first member is made to claim 4096 bytes although it inflates to more than the
    // buffer.
    PatchZipStatedSize(bomb, 0, 4096);
    QByteArray badStamp = good;
    // Year 45 + 1980 = 2025, month 13 and day 1 pack to 0x5BA10000, the value the error message
    // names.
    PatchZipDosDateTime(badStamp, 0, (45u << 25) | (13u << 21) | (1u << 16)); // month 13

    const struct {
        const char* name;
        QByteArray archive; // empty: nothing served
        bool ok;
        QString error;
    } cases[] = {
        {"good", good, true, {}},
        {"16 MiB exactly", Archive(exact), true, {}},
        {"not served", {}, false, {}},
        {"not a zip", QByteArray("PK but not really a zip archive"), false, {}},
        {"truncated", good.left(good.size() / 2), false, {}},
        {"wrong member", Archive(image, QStringLiteral("PelkorDB_64Mbit.bin")), false,
         QStringLiteral("Arkivet saknar filen PelkorDB_128Mbit.bin")},
        {"member name differs in case", Archive(image, QStringLiteral("pelkordb_128mbit.bin")), false, {}},
        {"16 777 217 bytes", Archive(oversized), false, QStringLiteral("Databasen är större än 16777216 byte")},
        {"claims small, inflates large", bomb, false, {}},
        {"impossible time stamp", badStamp, false, QStringLiteral("Ogiltigt datum i zip-arkivet: 5ba10000")},
        {"corrupt map", Archive(badMap), false, QStringLiteral("Ogiltigt innehåll i flashminnet")},
        {"corrupt camera", Archive(badCamera), false, QStringLiteral("Ogiltiga fartkamera koordinater funna")},
    };
    Rig rig;
    rig.AsPelkor128();
    rig.ServeControlFile(DemoPelkorTxt({Unit128}));
    for (const auto& c : cases) {
        // The previous case's archive is deleted, so the not-served case really finds nothing.
        QFile::remove(rig.vendor.Server().DataFolder() + QLatin1Char('/') + ArchivePath);
        if (!c.archive.isEmpty())
            rig.vendor.Serve(ArchivePath, c.archive);
        rig.d.ErrorString.clear();
        ASSERT_TRUE(rig.d.DownloadDatabaseList(false, 7)) << c.name;
        EXPECT_EQ(rig.d.DownloadDatabase(0, 7), c.ok) << c.name << ": " << rig.d.ErrorString.toStdString();
        EXPECT_EQ(rig.d.DatabaseList[0].Downloaded, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(rig.d.ErrorString.isEmpty()) << c.name;
            // Capacity 0 shows that the failed entry's buffer has been freed, not just emptied.
            EXPECT_EQ(rig.d.DatabaseList[0].buffer.capacity(), 0u) << c.name; // its memory given back
        }
        if (!c.error.isEmpty()) {
            EXPECT_EQ(rig.d.ErrorString, c.error) << c.name;
        }
        // With Download the failure releases the whole catalogue.
        EXPECT_EQ(rig.d.DownloadDatabaseList(true, 7), c.ok) << c.name;
        // A failed fetch during listing leaves no entries.
        EXPECT_EQ(rig.d.NumDB, c.ok ? 1 : 0) << c.name;
    }
}

TEST(DownloadDatabase, BadControlFileLineEndsTheListing)
{
    Rig rig;
    rig.AsPelkor128();
    // 0X is not a hex number, so the whole listing fails.
    rig.ServeControlFile(QStringLiteral("DB 06000002060201 PelkorDB_128Mbit.bin 00 0X\n"));
    EXPECT_FALSE(rig.d.DownloadDatabaseList(false, 7));
    EXPECT_EQ(rig.d.NumDB, 0);
    EXPECT_FALSE(rig.d.ErrorString.isEmpty());
}

TEST(DownloadDatabase, VigilnavArchiveBecomesTheImage)
{
    VigilnavDemoSpec spec;
    spec.Positions = 960;
    spec.Inactive = 37;
    spec.NotPositions = 3;
    const QByteArray records = GenerateVigilnavRecords(spec);
    int nordic = 0;
    // Records are 330 bytes each. A record counts as Nordic when flag bit 0 is set, its latitude
    // is other than 512 and its country is se, no or dk.
    for (qsizetype at = 0; at < records.size(); at += 330) {
        FileRecord r;
        std::memcpy(&r, records.constData() + at, sizeof r);
        const QString c = RecordText(r.CountryCode);
        nordic += (r.Flags & 1) && Pic32ToFloat(r.Latitude) != 512.0f
                  && (c == QLatin1String("se") || c == QLatin1String("no") || c == QLatin1String("dk"));
    }

    Rig rig;
    rig.d.IsVigilnav = true;
    // flashsize is set by hand, since AsPelkor128 is not called for a Vigilnav device.
    rig.d.flashsize = 32768;
    rig.vendor.Serve(QStringLiteral("quibbel/Vigilnav.zip"), BuildZip({{QStringLiteral("Vigilnav.OUT"), records}}));
    // A Vigilnav listing fetches the archive at once, so the entry is already downloaded.
    ASSERT_TRUE(rig.d.DownloadDatabaseList(false, 104729)) << rig.d.ErrorString.toStdString();
    ASSERT_EQ(rig.d.NumDB, 1);
    const DatabaseListStruct& e = rig.d.DatabaseList[0];
    EXPECT_TRUE(e.Downloaded);
    EXPECT_EQ(e.Filename, QStringLiteral("Vigilnav.OUT"));
    EXPECT_EQ(e.ZipFilename, QStringLiteral("Vigilnav.zip"));
    // Each Nordic position adds 10 bytes on top of 16.
    EXPECT_EQ(e.TopAddress, uint32_t(16 + 10 * nordic));
    EXPECT_EQ(e.memsize, 540672u);
    EXPECT_EQ(e.Description, QStringLiteral("Vigilnav databas daterad ")
                                 + QLocale().toString(QDateTime(QDate(2025, 4, 15), QTime(13, 33, 42)), QLocale::ShortFormat));
    EXPECT_EQ(rig.log.lines.front(), QStringLiteral("Ansluter till Server och laddar hem databas..."));

    // The summary counts Swedish, Norwegian and Danish positions only.
    rig.log.lines.clear();
    ASSERT_TRUE(rig.d.DatabaseInfo(0));
    EXPECT_EQ(rig.log.lines.front(), QStringLiteral("Fartkameror"));
    // The heading and three more lines.
    EXPECT_EQ(rig.log.lines.size(), 4);

    // A record whose latitude is no number ends the listing with the reason in the log.
    QByteArray corrupt = records;
    corrupt[330 * 10 + 3] = 1; // a corrupt zero in the eleventh record's latitude
    corrupt[330 * 10] = 0;
    corrupt[330 * 10 + 1] = 0;
    corrupt[330 * 10 + 320] = 1;
    rig.vendor.Serve(QStringLiteral("quibbel/Vigilnav.zip"), BuildZip({{QStringLiteral("Vigilnav.OUT"), corrupt}}));
    rig.log.lines.clear();
    // The corrupt record fails the listing, which leaves no entry and ends with the Pic32 error in
    // the log.
    EXPECT_FALSE(rig.d.DownloadDatabaseList(false, 104729));
    EXPECT_EQ(rig.d.NumDB, 0);
    EXPECT_EQ(rig.log.lines.last(), QStringLiteral("Ogiltigt Pic32-värde: Korrupt nolla (mantissan är inte tom)."));
}
