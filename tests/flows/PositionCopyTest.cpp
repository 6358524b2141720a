// When the device's personal positions cannot be read, a copy the program made earlier (or one the
// owner names) is offered back and installed as kept positions; the copy of the device's memory
// taken first keeps a PIN-protected drive log out.

#include "UpdateFixture.h"

#include "cameras/PersonalCamBackup.h"
#include "cameras/PersonalCams.h"
#include "database/RecordConversions.h"
#include "flash/DeviceBackup.h"
#include "flash/DeviceBackupRead.h"

#include <QFile>

namespace {

constexpr uint64_t Serial = 0x0012345678ABCDEFull;

std::vector<FileRecord> Records(const std::vector<Personal>& positions)
{
    // Through the device's own form, as the program reads them from a device.
    const std::vector<uint8_t> stored = Encode(positions);
    std::vector<FileRecord> records;
    for (size_t at = 0; at < stored.size(); at += sizeof(KameraPos)) {
        KameraPos k;
        std::memcpy(&k, stored.data() + at, sizeof k);
        records.push_back(KameraPosToFileRecord(k));
    }
    return records;
}

class PositionCopy : public UpdateFixture {
public:
    QString Keep(const std::vector<Personal>& positions, const QDateTime& when)
    {
        QString error;
        const QString path = PersonalCamBackup::Write(Serial, PersonalCamRecords(Records(positions), false), error);
        EXPECT_FALSE(path.isEmpty()) << qPrintable(error);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime));
        return path;
    }

    bool Installed(const std::vector<Personal>& kept)
    {
        const std::vector<uint8_t> expected = newDatabase.Image(Behind(kept, uint32_t(settings.PersonalCams())));
        const std::vector<uint8_t> flash = DeviceFlash();
        return std::equal(expected.begin(), expected.end(), flash.begin()) && DeviceEeprom().PersonalCamPos == kept.size();
    }

    QString Log() const { return log.lines.join(QLatin1Char('\n')); }
};

} // namespace

TEST_F(PositionCopy, TheNewestCopyIsOfferedBackAndInstalledAsKeptPositions)
{
    Keep({personal[0]}, QDateTime::currentDateTime().addDays(-3));
    const QString newest = Keep(personal, QDateTime::currentDateTime().addSecs(-60));
    BreakMap();
    ask.yesNo = {true, true};

    ASSERT_TRUE(Run()) << qPrintable(Log());

    ASSERT_EQ(ask.asked.size(), 2) << qPrintable(ask.asked.join(QLatin1Char('\n')));
    EXPECT_TRUE(ask.asked[1].contains(QStringLiteral("(3 st, sparad "))) << qPrintable(ask.asked[1]);
    EXPECT_TRUE(ask.asked[1].contains(newest));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Egna positioner som läggs tillbaka: 3 st från ") + newest)) << qPrintable(Log());
    EXPECT_TRUE(Installed(personal));
}

TEST_F(PositionCopy, DecliningTheOfferInstallsWithoutThem)
{
    Keep(personal, QDateTime::currentDateTime());
    BreakMap();
    ask.yesNo = {true, false};

    ASSERT_TRUE(Run()) << qPrintable(Log());
    EXPECT_TRUE(Installed({}));
}

// A copy saved with --save-personal is taken as the owner names it, without a question; a file
// that holds no positions stops the update before anything is written.
TEST_F(PositionCopy, ACopyTheOwnerNamesIsTakenAndABadOneStopsTheUpdate)
{
    const QString saved = home.filePath(QStringLiteral("mina.Vigilnav"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PersonalCamRecords(Records(personal), true));
    file.close();
    BreakMap();

    DatabaseUpdateFlow named(ab(), log, ask, settings);
    named.PositionCopy = saved;
    ask.yesNo = {true};
    ASSERT_TRUE(named.Run()) << qPrintable(Log());
    EXPECT_EQ(ask.asked.size(), 1) << "only whether to replace the database";
    EXPECT_TRUE(Installed(personal));

    BreakMap();
    dev->emulator.WithState([](devicesim::DeviceState& s) { s.received.clear(); });
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
    file.close();
    ask.yesNo = {true, true}; // installed once today already; replace the database
    log.lines.clear();
    EXPECT_FALSE(named.Run());
    EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("Kopian av egna positioner i ") + saved + QStringLiteral(" kan inte användas: ")))
        << qPrintable(Log());
    EXPECT_FALSE(DeviceWritten());
}

TEST_F(PositionCopy, ThePinProtectedDriveLogStaysOutOfTheMemoryCopy)
{
    EditEeprom([](EEPROM_data& ee) { ee.flags8.Set(FLAGS8_TYPE::LogNeedsPin, true); });

    // With the map readable everything in use is copied but the log area.
    ASSERT_TRUE(ab().Connect(true, false, false, true));
    DeviceBackup withoutLog;
    DeviceBackup withLog;
    ASSERT_TRUE(ReadDeviceBackup(ab(), withoutLog, false));
    ASSERT_TRUE(ReadDeviceBackup(ab(), withLog, true));
    ab().Disconnect();
    const auto startsAtLog = [](const FlashBlock& range) { return range.address == TestDatabase::LogStart; };
    EXPECT_TRUE(std::any_of(withLog.FlashRanges.begin(), withLog.FlashRanges.end(), startsAtLog));
    EXPECT_FALSE(std::any_of(withoutLog.FlashRanges.begin(), withoutLog.FlashRanges.end(), startsAtLog));
    ASSERT_FALSE(withoutLog.FlashRanges.empty());
    EXPECT_EQ(withoutLog.FlashRanges[0].address, 0u);

    // Without a map no byte can be told from the log's: the update's copy holds the settings only.
    BreakMap();
    ask.yesNo = {true};
    ASSERT_TRUE(Run()) << qPrintable(Log());
    EXPECT_TRUE(log.lines.contains(QStringLiteral(
        "Körjournalen är skyddad med pinkod och flashkartan kan inte läsas: kopian innehåller bara inställningsminnet")));
    const QStringList copies = Backups().filter(QStringLiteral("enhetens-minne-"));
    ASSERT_EQ(copies.size(), 1);
    QFile copyFile(home.filePath(QStringLiteral("data/pelkorloader/") + copies[0]));
    ASSERT_TRUE(copyFile.open(QIODevice::ReadOnly));
    DeviceBackup copy;
    QString error;
    ASSERT_TRUE(DecodeDeviceBackup(copyFile.readAll(), copy, error)) << qPrintable(error);
    EXPECT_TRUE(copy.FlashRanges.empty());
    EXPECT_TRUE(copy.Flash.isEmpty());
    EXPECT_FALSE(copy.Eeprom.isEmpty());
}
