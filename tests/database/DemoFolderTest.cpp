/*
 * Checks WriteDemoFolder, which writes a demo server folder and returns the relative paths it
 * wrote. For each demo unit, the pelkor.txt written in Windows-1252 with CRLF line ends must list
 * exactly one database. Its archive under pelkor/ must hold the named member, with a fixed time
 * stamp, and an image whose flash map parses and whose areas pass their checks. A second test
 * shows how an existing pelkor.txt and logger.txt are treated.
 */
#include "DemoFolder.h"
#include "FileBytes.h"

#include "QtPrinters.h"
#include "database/ControlFiles.h"
#include "database/DatabaseCatalogue.h"
#include "database/FlashImageCheck.h"
#include "database/ZipArchive.h"
#include "device/VigilnavPelkor.h"
#include "common/Windows1252.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A spec with small counts and sizes; its Units list is the spec's own.
DemoFolderSpec SmallFolder()
{
    DemoFolderSpec spec;
    spec.Image.Cameras = 300;
    spec.Image.IsaPoints = 500;
    spec.Image.FirmwareBytes = 5000;
    spec.Image.SoundBytes = 7000;
    spec.Vigilnav.Positions = 200;
    return spec;
}

} // namespace

TEST(DemoFolder, OffersEveryDemoUnitOneImageThatPassesItsChecks)
{
    QTemporaryDir dir;
    const DemoFolderSpec spec = SmallFolder();
    const QStringList written = WriteDemoFolder(dir.path(), spec);
    EXPECT_TRUE(written.contains(QStringLiteral("quibbel/Vigilnav.zip")));
    EXPECT_TRUE(written.contains(QStringLiteral("quibbel/Vigilnav.OUT.zip")));

    TVigilPelkor controlFile;
    controlFile.pelkortxt = FromWindows1252(ReadAll(dir.filePath(QStringLiteral("pelkor.txt")))).split(QStringLiteral("\r\n"));
    // The lines must clean up without error before they can be listed.
    ASSERT_TRUE(TVigilPelkor::CleanStringList(controlFile.pelkortxt));
    for (const DemoPelkorUnit& unit : spec.Units) {
        const auto list = ListPelkorDatabases(controlFile, {unit.ConfigHi, unit.ConfigLo, unit.SoftwareConfig, unit.VerHi, unit.VerLo});
        ASSERT_EQ(list.size(), 1u) << int(unit.ConfigLo) << " " << int(unit.SoftwareConfig);
        const DatabaseListStruct& e = list.front();
        EXPECT_TRUE(e.Description.startsWith(QStringLiteral("Fartkameror och ISA-data")));

        ZipArchive zip;
        ASSERT_TRUE(zip.Open(ReadAll(dir.filePath(QStringLiteral("pelkor/") + e.ZipFilename))));
        const int member = zip.IndexOf(e.Filename);
        ASSERT_GE(member, 0);
        EXPECT_EQ(ZipFileDateToDateTime(zip.Member(member).DosDateTime), QDateTime(QDate(2025, 4, 15), QTime(13, 33, 42)));
        std::vector<uint8_t> image;
        ASSERT_TRUE(zip.Extract(member, image));
        // The flash size depends on the unit's ConfigLo, and the log area must end at its last
        // byte.
        const uint32_t flashsize = DemoFlashSize(unit.ConfigLo);
        PelkorFlashMapState map;
        QString error;
        ASSERT_TRUE(ParsePelkorFlashMap(image.data(), flashsize, map, error)) << error.toStdString();
        EXPECT_TRUE(CheckPelkorImageAreas(image.data(), uint32_t(image.size()), map, 0, error)) << error.toStdString();
        // Unary plus turns each member into a plain value before EXPECT_EQ takes it by reference.
        EXPECT_EQ(+map.PelkorFlashRecord.Log.Stop, flashsize - 1);
        EXPECT_EQ(+map.PelkorFlashRecord.Cam.Records, spec.Image.Cameras);
    }
}

TEST(DemoFolder, KeepsTheServersOwnControlLines)
{
    QTemporaryDir dir;
    QFile own(dir.filePath(QStringLiteral("pelkor.txt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("; Styrfil\r\nMIN_MAC_VER 0615\r\nMESSAGE info.txt\r\nDB 0600000000FFFF old.bin 00 01\r\nNAME_DB 01 Gammal\r\n");
    own.close();
    QFile logger(dir.filePath(QStringLiteral("logger.txt")));
    ASSERT_TRUE(logger.open(QIODevice::WriteOnly));
    logger.write("PELKOR_FW 526\r\n");
    logger.close();

    DemoFolderSpec spec = SmallFolder();
    // These five bytes appear in the DB line written for this unit: 06000002060201 is the version
    // 0600 followed by 00 02 06 02 01.
    spec.Units = {{0x00, 0x02, 0x06, 2, 1}};
    const QStringList written = WriteDemoFolder(dir.path(), spec);
    // logger.txt already exists, so it is neither listed nor changed.
    EXPECT_FALSE(written.contains(QStringLiteral("logger.txt")));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("logger.txt"))), QByteArray("PELKOR_FW 526\r\n"));
    const QString text = FromWindows1252(ReadAll(dir.filePath(QStringLiteral("pelkor.txt"))));
    // The folder's own comment, MIN_MAC_VER and MESSAGE lines are kept at the start; its DB and
    // NAME_DB lines are replaced.
    EXPECT_TRUE(text.startsWith(QStringLiteral("; Styrfil\r\nMIN_MAC_VER 0615\r\nMESSAGE info.txt\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("old.bin")));
    EXPECT_FALSE(text.contains(QStringLiteral("Gammal")));
    EXPECT_TRUE(text.contains(QStringLiteral("DB 06000002060201 PelkorDB_128Mbit.bin ")));
}
