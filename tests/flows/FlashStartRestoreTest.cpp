#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "RecordingSink.h"

#include "flash/DeviceBackup.h"
#include "flash/DeviceBackupRead.h"
#include "flows/FlashStartRestoreFlow.h"

#include <gtest/gtest.h>

namespace {

using devicesim::Family;

} // namespace

// A Vigilnav behind an FTDI adapter is written in whole pages. A range that ends inside a page is
// made whole with what the device holds there, read first: no byte that is not in the file, and
// none the device did not have, reaches the flash.
TEST(FlashStartRestore, ARangeEndingInsideAPageIsPaddedWithTheDevicesOwnBytes)
{
    EmulatedDevice dev{{.family = Family::Vigilnav, .adapter = AdapterKind::Ftdi}};
    devicesim::ApplyProfile(dev.emulator, {});
    dev.emulator.WithState([](devicesim::DeviceState& s) {
        auto& bytes = devicesim::Flash(s).bytes;
        for (size_t i = 16; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + 3);
    });
    TVigilPelkor& ab = *dev.device;
    ASSERT_TRUE(ab.Connect(true, true, true, true));
    ASSERT_TRUE(ab.WritesWholePages());
    DeviceBackup file = BackupHeader(ab);
    ab.Disconnect();
    const uint32_t page = file.PageSize;
    const uint32_t start = 2 * page;
    const uint32_t length = page + page / 2;
    file.FlashRanges = {{start, 0, length}};
    file.Flash = QByteArray(qsizetype(length), '\x42');
    const std::vector<uint8_t> before = FlashBytes(dev.emulator);

    RecordingSink log;
    ab.SetReporting(&log);
    ASSERT_TRUE(RestoreFlashStart(ab, log, EncodeDeviceBackup(file))) << qPrintable(log.lines.join(QLatin1Char('\n')));

    const std::vector<uint8_t> after = FlashBytes(dev.emulator);
    for (uint32_t i = 0; i < after.size(); ++i) {
        const bool inFile = i >= start && i < start + length;
        ASSERT_EQ(after[i], inFile ? 0x42 : before[i]) << "at " << i;
    }
    EXPECT_EQ(log.lines.last(), QStringLiteral("Flashminnet är återställt"));
}
