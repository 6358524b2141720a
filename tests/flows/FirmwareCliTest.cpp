/*
 * Tests the firmware update and flash restore commands of the command-line tool, using the update
 * database fixture's Cli runner, emulated device and vendor fixture.
 */
#include "FirmwareOffer.h"
#include "UpdateCli.h"

#include "records/FirmwareList.h"
#include "flash/DeviceBackup.h"

namespace {

QString Joined(const CliRun& run)
{
    // Joins the output lines and error text into one string for failure messages.
    return run.out.join(QLatin1Char('\n')) + QLatin1Char('\n') + run.err;
}

} // namespace

using FirmwareCli = UpdateDatabaseCli;

TEST_F(FirmwareCli, UpdateFirmwareNeedsAChoiceWithoutATerminalAndInstallsTheOneNamed)
{
    OfferFirmware(vendor, {QStringLiteral("Första"), QStringLiteral("Andra")});
    // Without a terminal and without --firmware, the command exits 1, names the valid range 1-2
    // and writes nothing to the device.
    const CliRun unanswered = Cli({QStringLiteral("update-firmware")});
    EXPECT_EQ(unanswered.exitCode, 1) << qPrintable(Joined(unanswered));
    EXPECT_TRUE(unanswered.err.contains(QStringLiteral("--firmware N (1-2)"))) << qPrintable(unanswered.err);
    EXPECT_FALSE(DeviceWritten());

    const CliRun run = Cli({QStringLiteral("update-firmware"), QStringLiteral("--firmware"), QStringLiteral("2")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(Joined(run));
    EXPECT_EQ(run.out.last(), QStringLiteral("Uppdatering slutförd"));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Andra")));
    // The installation restarts the device twice, and the device then runs the second build
    // offered.
    EXPECT_EQ(dev->emulator.Restarts(), 2u);
    EXPECT_EQ(DeviceEeprom().BV_subversion, 2) << "the second build runs";

    // A choice outside 1-2 gives exit code 2, the same code as the missing file argument below.
    EXPECT_EQ(Cli({QStringLiteral("update-firmware"), QStringLiteral("--firmware"), QStringLiteral("0")}).exitCode, 2);
}

TEST_F(FirmwareCli, RestoreFlashStartRefusesAnotherDevicesFile)
{
    DeviceBackup other;
    // The serial is one above the connected device's, so the file belongs to another device and
    // the message shows both IDs.
    other.Serial = 0x0012345678ABCDEFull + 1;
    other.PageSize = 528;
    other.Pages = 8192;
    other.FlashSize = 528 * 8192;
    other.Taken = QDateTime::currentDateTimeUtc();
    other.FlashRanges = {{0, 0, 528}};
    other.Flash = QByteArray(528, '\0');
    const QString path = home.filePath(QStringLiteral("annan.pelkorbackup"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeDeviceBackup(other));
    file.close();

    const CliRun run = Cli({QStringLiteral("restore-flash-start"), path});

    EXPECT_EQ(run.exitCode, 1) << qPrintable(Joined(run));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Filen hör till en annan enhet (ID: 0x0012345678ABCDF0), den anslutna enheten "
                                                "har ID: 0x0012345678ABCDEF")))
        << qPrintable(Joined(run));
    EXPECT_EQ(run.out.last(), QStringLiteral("Återställningen misslyckades"));
    EXPECT_FALSE(DeviceWritten());
    // Without a file argument the command exits with 2.
    EXPECT_EQ(Cli({QStringLiteral("restore-flash-start")}).exitCode, 2);
}
