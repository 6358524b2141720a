/*
 * Runs ShowDeviceInformation against emulated devices and checks the lines it sends to a
 * RecordingSink. The cases cover a demo Pelkor read end to end, a settings checksum that goes bad
 * after attaching, an unplugged device, and a Vigilnav whose flash header names an unknown memory
 * type. Where the readout could write, the device memory is snapshotted first and compared
 * afterwards. The connection must also be closed when the run ends.
 */
#include "DemoPelkor.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "QtPrinters.h"
#include "RecordingSink.h"
#include "flows/InformationFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST(InformationFlow, DemoPelkorReadOutEndToEnd)
{
    DemoPelkor dev;
    RecordingSink log;
    // The snapshot is taken before the readout so the comparison after it proves the readout only
    // reads.
    const std::vector<uint8_t> before = dev.Eeprom();
    ASSERT_TRUE(ShowDeviceInformation(*dev.device, log)) << log.lines.join(QLatin1Char('\n')).toStdString();
    const QStringList& lines = log.lines;
    EXPECT_EQ(lines.first(), QStringLiteral("Söker efter enhet..."));
    EXPECT_EQ(lines.last(), QStringLiteral("Klart!"));
    const QString text = lines.join(QLatin1Char('\n'));
    // Each entry is a substring of the joined log, so a label such as "Ledigt minne (bytes): "
    // passes whatever value follows it; only the ID, flash type and own position count are pinned
    // exactly.
    for (const char* expected : {"ID nummer: 0000DE3000C0FFEE", "Typ av Flashminne: 128Mbit", "Ledigt minne (bytes): ",
                                 "Antal poster i körjournal: ", "Aktuell hastighetsgräns: ",
                                 "Antal egna kamerapositioner: 3", "Reserverat för egna positioner, antal: ",
                                 "Övriga kamerapositioner, antal: "})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(dev.Eeprom(), before); // nothing written
    EXPECT_FALSE(dev.device->IsConnected);
}

TEST(InformationFlow, WrongChecksumEndsBeforeAnyFact)
{
    DemoPelkor dev;
    dev.CorruptSettingsReadsAfterAttach();
    RecordingSink log;
    EXPECT_FALSE(ShowDeviceInformation(*dev.device, log));
    // The whole log is compared, so any fact printed between the search line and the checksum
    // failure would fail the test.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Söker efter enhet..."),
                                      QStringLiteral("Minst en kontrollsiffra i EEPROM-minnet är felaktigt, prova att "
                                                     "ladda om databasen på nytt, eller spara inställningarna på nytt")}));
    EXPECT_FALSE(dev.device->IsConnected);
}

TEST(InformationFlow, NoDevice)
{
    DemoPelkor dev;
    dev.emulator.Unplug();
    RecordingSink log;
    EXPECT_FALSE(ShowDeviceInformation(*dev.device, log));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Kan ej hitta enheten..."));
}

// A Vigilnav whose flash header names no memory type of its model: the readout says so and
// writes nothing, neither the memory test of the old units nor a renewed header.
TEST(InformationFlow, AVigilnavHeaderOfUnknownMemoryTypeIsReportedWithoutWriting)
{
    using namespace devicesim;
    struct Case {
        const char* what;
        AdapterKind adapter;
        uint8_t verHi;
        uint8_t memoryType;
        const char* memoryLine;
    };
    const Case cases[] = {
        {"model 1 behind FTDI", AdapterKind::Ftdi, 0, 0, "Typ av minne: Unknown"},
        {"model 3 naming an old part", AdapterKind::Maker, 3, 2, "Typ av minne: AT45DB041"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedDevice dev{{.family = Family::Vigilnav, .adapter = c.adapter}};
        DeviceProfile profile;
        // Only the FTDI case sets version and flash page count; the maker-adapter case keeps the
        // profile's defaults.
        if (c.adapter == AdapterKind::Ftdi) {
            profile.verHi = c.verHi;
            profile.verLo = 9;
            profile.ftdiFlashPages = 1024;
        }
        ApplyProfile(dev.emulator, profile);
        std::vector<uint8_t> before;
        // The flash is filled with 0xFF before the header goes to offset 0, and the snapshot is
        // taken afterwards, so the later comparison covers every byte, header included.
        dev.emulator.WithState([&](DeviceState& s) {
            auto& flash = Flash(s).bytes;
            std::fill(flash.begin(), flash.end(), uint8_t(0xFF));
            CFG header{};
            header.MaxPos = 1;
            header.MemoryType = c.memoryType;
            std::memcpy(flash.data(), &header, sizeof header);
            before = flash;
        });
        RecordingSink log;
        ASSERT_TRUE(ShowDeviceInformation(*dev.device, log)) << qPrintable(log.lines.join(QLatin1Char('\n')));
        EXPECT_TRUE(log.lines.contains(QString::fromUtf8(c.memoryLine))) << qPrintable(log.lines.join(QLatin1Char('\n')));
        // mid(size - 2) takes exactly the last two lines, so the unknown-type line must come
        // directly before "Klart!".
        EXPECT_EQ(log.lines.mid(log.lines.size() - 2),
                  (QStringList{QStringLiteral("Egna kamerapositioner kan inte läsas: enhetens minnestyp är okänd"),
                               QStringLiteral("Klart!")}));
        dev.emulator.WithState([&](DeviceState& s) {
            EXPECT_TRUE(Flash(s).bytes == before) << "the flash is as it was";
            // The first letter of each received command is checked: 'G' and 'I' count here as
            // writes, and neither may appear.
            for (const auto& command : s.received)
                EXPECT_TRUE(command[0] != 'G' && command[0] != 'I') << "no write command: " << command[0];
        });
    }
}
