// What the database update does when something is out of the ordinary: settings out of range,
// positions the device cannot use, a vendor that cannot be reached, positions it cannot read.

#include "UpdateFixture.h"

#include "FileBytes.h"
#include "QtPrinters.h"

#include "records/Pic32.h"
#include "flash/DeviceBackup.h"
#include "common/LocaleFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

// A hand-edited settings file must neither wrap the 16-bit count nor reserve the whole flash.
TEST_F(UpdateFixture, AReserveOutOfRangeInTheSettingsFileIsBroughtIntoRange)
{
    EditEeprom([](EEPROM_data& ee) { ee.PersonalCamPos = 0; }); // no dialog: the file's value is used
    const struct {
        const char* stored;
        uint32_t reserved;
    } cases[] = {{"70000", 50000}, {"-1", 0}};
    ask.yesNo = {true}; // the second run finds today's database on the device
    for (const auto& c : cases) {
        QFile file(settings.Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Unit]\nPersonalCams=") + c.stored + "\n");
        file.close();
        log.lines.clear();
        ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));
        // The installed camera area holds the new database's cameras and the reserved slots.
        PelkorFlashMapState map;
        QString error;
        ASSERT_TRUE(ParsePelkorFlashMap(DeviceFlash().data(), TestDatabase::FlashSize, map, error)) << qPrintable(error);
        const MapDataStruct& cameras = map.PelkorFlashRecord.Cam;
        EXPECT_EQ(cameras.Stop - cameras.Start + 1, 10 * (newDatabase.cameraCount + c.reserved)) << c.stored;
        EXPECT_EQ(log.lines.contains(QStringLiteral("Reserverar minne för att spara egna positioner: 50000")), c.reserved == 50000)
            << c.stored;
    }
}

// An edited position the device could not use is named before anything is written; the
// refusal is one line, followed by the failure line.
TEST_F(UpdateFixture, AnEditedPositionOutsideTheRangeIsRefusedBeforeAnythingIsWritten)
{
    ask.edit = [](TVigilPelkor& device) { device.PersonalCamList[1].Latitude = FloatToPic32(95.0f); };
    const EEPROM_data before = DeviceEeprom();
    EXPECT_FALSE(Run());
    EXPECT_FALSE(DeviceWritten()) << "neither the settings memory stamped nor the flash programmed";
    EXPECT_EQ(DeviceEeprom().DB_Day, before.DB_Day);

    const qsizetype chosen = log.lines.indexOf(QStringLiteral("Vald databas: Norden 2026-03"));
    ASSERT_GE(chosen, 0) << qPrintable(log.lines.join(QLatin1Char('\n')));
    const QString refusal = QStringLiteral("Egen position nr 2 har ogiltiga koordinater (%1, %2); "
                                           "rätta eller ta bort den och försök igen")
                                .arg(FormatCoordinate(95.0), FormatCoordinate(double(18.0686f)));
    EXPECT_EQ(log.lines.mid(chosen + 1), (QStringList{refusal, QStringLiteral("Databasuppdatering misslyckades.")}));
    EXPECT_EQ(log.lines.count(refusal), 1);
    EXPECT_EQ(ab().ErrorString, refusal);
}

// The positions are about to leave the device; the owner must learn they did not reach the vendor,
// and support why, on the next line.
TEST_F(UpdateFixture, AnUploadThatCannotConnectSaysSoWhereTheCopyIsAndWhy)
{
    const struct {
        const char* what;
        std::function<void(InstallationSettings&)> spoil;
        const char* reason;
    } cases[] = {
        {"nothing listens", [](InstallationSettings& i) { i.FtpPort = 1; }, "Kan inte nå servern: ftp://"},
        {"wrong password", [](InstallationSettings& i) { i.QuibbelPassword += QStringLiteral("x"); },
         "Servern nekade inloggningen: ftp://"},
    };
    ask.personal.keep = PersonalCamsKeep::Keep;
    ask.personal.exportTo = PersonalCamsExport::Upload;
    ask.yesNo = {true}; // the second run finds today's database on the device
    for (const auto& c : cases) {
        const InstallationSettings installation = ab().Installation;
        c.spoil(ab().Installation);
        log.lines.clear();
        ASSERT_TRUE(Run()) << c.what << qPrintable(log.lines.join(QLatin1Char('\n')));
        ab().Installation = installation;
        const QStringList backups = Backups();
        ASSERT_FALSE(backups.isEmpty());
        const qsizetype connecting = log.lines.indexOf(QStringLiteral("Ansluter till Solvarp AB..."));
        ASSERT_GE(connecting, 0) << c.what;
        EXPECT_TRUE(log.lines.value(connecting + 1)
                        .startsWith(QStringLiteral("Kunde inte ansluta till Solvarp, positionerna skickades inte. "
                                                   "De finns kvar i: ") + home.filePath(QStringLiteral("data/pelkorloader/"))))
            << c.what;
        EXPECT_TRUE(log.lines.value(connecting + 2).startsWith(QString::fromUtf8(c.reason)))
            << c.what << ": " << qPrintable(log.lines.value(connecting + 2));
        EXPECT_FALSE(vendor.ShowsSecret(log.lines.join(QLatin1Char('\n')))) << c.what;
        EXPECT_TRUE(QDir(vendor.Server().UploadFolder()).entryList(QDir::Files).isEmpty()) << c.what;
    }
}

// Positions that could not be read were never backed up: the device's memory is kept first.
TEST_F(UpdateFixture, BeforeReplacingUnreadablePositionsTheDevicesMemoryIsCopied)
{
    BreakMap();
    const std::vector<uint8_t> flash = DeviceFlash();
    ask.yesNo = {true};
    ASSERT_TRUE(Run()) << qPrintable(log.lines.join(QLatin1Char('\n')));

    const QStringList copies = Backups().filter(QStringLiteral("enhetens-minne-0012345678ABCDEF-"));
    ASSERT_EQ(copies.size(), 1);
    const QString path = home.filePath(QStringLiteral("data/pelkorloader/") + copies[0]);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Kopia av enhetens minne sparad i: ") + path));
    EXPECT_LT(log.lines.indexOf(QStringLiteral("Kopia av enhetens minne sparad i: ") + path),
              log.lines.indexOf(QStringLiteral("Programmerar...")));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());

    DeviceBackup copy;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(ReadAll(path), copy, error)) << qPrintable(error);
    ASSERT_FALSE(copy.FlashRanges.empty());
    // What was on the device before the update, flash and settings memory alike.
    for (const FlashBlock& range : copy.FlashRanges)
        EXPECT_EQ(copy.Flash.mid(range.offset, range.length),
                  QByteArray(reinterpret_cast<const char*>(flash.data() + range.address), range.length));
    EXPECT_FALSE(copy.Eeprom.isEmpty());
}

TEST_F(UpdateFixture, WithoutTheCopyOfUnreadablePositionsNothingIsProgrammed)
{
    BreakMap();
    ask.yesNo = {true};
    // A file where the data folder should be.
    QFile blocker(home.filePath(QStringLiteral("data/pelkorloader")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("data"))));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(Run());
    EXPECT_FALSE(DeviceWritten());
    EXPECT_FALSE(ab().IsConnected);
    const qsizetype failed = log.lines.indexOf(QRegularExpression(
        QStringLiteral("^Kunde inte spara en kopia av enhetens minne, operationen avbruten: .+")));
    EXPECT_GE(failed, 0) << qPrintable(log.lines.join(QLatin1Char('\n')));
}

// "Misslyckades att ladda hem önskad databas" alone leaves the owner guessing: the reason comes first.
TEST_F(UpdateFixture, AFailedDownloadSaysWhy)
{
    vendor.Server().SetFault(QStringLiteral("/pelkor/Norden.zip"), vendorsim::Fault{vendorsim::Fault::Status, 404, {}});
    EXPECT_FALSE(Run());
    const qsizetype failed = log.lines.indexOf(QStringLiteral("Misslyckades att ladda hem önskad databas"));
    ASSERT_GE(failed, 1) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(log.lines[failed - 1].contains(QStringLiteral("HTTP-status 404"))) << qPrintable(log.lines[failed - 1]);
    EXPECT_FALSE(DeviceWritten());
}
