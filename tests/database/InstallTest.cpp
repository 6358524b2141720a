/*
 * Drives the whole install path on an emulated device. The rig serves a control file and a
 * database archive over the fixture network, and the device object attaches, downloads the
 * database list and a database, then InstallDatabase writes the settings memory and the flash. The
 * tests read flash and settings memory back and compare them with the downloaded image. They cover
 * the camera area widened for personal positions, later areas shifted up, the Vigilnav header
 * merged with the device's own, refusals with their exact messages, and a failing final check that
 * writes nothing.
 */
#include "ServedDatabase.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "PelkorImageBuilder.h"
#include "QtPrinters.h"
#include "database/FlashImageCheck.h"
#include "database/RecordConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace served;

namespace {

// Today returns this fixed day, so the stamp written at install is known in advance.
const QDate InstallDay(2027, 3, 15);

// The vendor stand-in, and an emulated device found through the installation it points at.
struct DeviceRig {
    VendorFixture vendor;
    THttpClient http;
    RecordingSink log;
    std::unique_ptr<EmulatedDevice> dev;
    TVigilPelkor* d = nullptr;

    // http is built from vendor.Net(), which works because vendor is declared, and so constructed,
    // first. The device object is then given the fixture's HTTP client, web root and log sink.
    DeviceRig(const devicesim::DeviceProfile& profile, devicesim::EmulatorOptions options = {})
        : http(vendor.Net())
    {
        dev = std::make_unique<EmulatedDevice>(std::move(options), vendor.Installation());
        devicesim::ApplyProfile(dev->emulator, profile);
        d = dev->device.get();
        d->Http = &http;
        d->WebServer = vendor.Url(QString());
        d->SetReporting(&log);
        d->Today = [] { return InstallDay; };
    }
    // Disconnects while dev, which owns the device behind d, is still alive; members are destroyed
    // only after this body.
    ~DeviceRig() { d->Disconnect(); }

    bool Attach() { return d->Connect(true, true, false, true); }
    void ServeControlFile(const QString& text) { vendor.Serve(QStringLiteral("pelkor.txt"), text.toLatin1()); }

    // Copies count flash bytes out of the emulator's state inside WithState; from + count is not
    // range-checked.
    std::vector<uint8_t> Flash(uint32_t from, uint32_t count)
    {
        return dev->emulator.WithState([&](devicesim::DeviceState& s) {
            const auto& bytes = devicesim::Flash(s).bytes;
            return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + from + count);
        });
    }
    // Writes straight into emulated flash, outside the device protocol, to seed what the device
    // already holds.
    void SetFlash(uint32_t at, const void* data, size_t count)
    {
        dev->emulator.WithState([&](devicesim::DeviceState& s) {
            std::memcpy(devicesim::Flash(s).bytes.data() + at, data, count);
        });
    }
};

devicesim::DeviceProfile Pelkor128()
{
    devicesim::DeviceProfile p;
    p.configLo = Unit128.ConfigLo;
    p.softwareConfig = Unit128.SoftwareConfig;
    return p;
}

// Two active personal positions and one the user switched off.
std::vector<FileRecord> PersonalPositions()
{
    const QDateTime when(QDate(2026, 5, 1), QTime(8, 0));
    std::vector<FileRecord> list{KameraPosToFileRecord({59.35f, 18.10f, 50, 0x31}, when),
                                 KameraPosToFileRecord({57.70f, 12.00f, 70, 0x02}, when),
                                 KameraPosToFileRecord({63.80f, 20.30f, 90, 0x04}, when)};
    // Clearing bit 0 of Flags switches the second position off, so installs write only the first
    // and third.
    list[1].Flags &= static_cast<uint8_t>(~0x01);
    return list;
}

// Ten bytes is the size of each position slot compared in flash.
std::vector<uint8_t> Bytes10(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return {b, b + 10};
}

} // namespace

// After the download, the trimmed image and its TopAddress are kept. Installing with personal
// positions and 50 reserved slots must widen Cam by 520 bytes, which is (2 active + 50 empty) ×
// 10. Every later area must move up by the same amount.
TEST(InstallDatabase, PelkorGetsImagePersonalPositionsReservedSlotsAndStamp)
{
    DeviceRig rig(Pelkor128());
    rig.ServeControlFile(DemoPelkorTxt({Unit128}));
    rig.vendor.Serve(ArchivePath, Archive(GeneratePelkorImage(SmallSpec())));
    ASSERT_TRUE(rig.Attach()) << rig.d->ErrorString.toStdString();
    ASSERT_EQ(rig.d->flashsize, FlashSize128);
    ASSERT_TRUE(rig.d->DownloadDatabaseList(false, 0x42));
    ASSERT_TRUE(rig.d->DownloadDatabase(0, 0x42)) << rig.d->ErrorString.toStdString();
    const DatabaseListStruct& entry = rig.d->DatabaseList[0];
    const std::vector<uint8_t> trimmed = entry.buffer;
    const uint32_t top = entry.TopAddress;
    PelkorFlashMapState before;
    QString error;
    ASSERT_TRUE(ParsePelkorFlashMap(trimmed.data(), FlashSize128, before, error));

    rig.d->PersonalCamList = PersonalPositions();
    // NumPC counts all three listed positions, including the switched-off one.
    rig.d->NumPC = 3;
    rig.log.lines.clear();
    ASSERT_TRUE(rig.d->InstallDatabase(0, true, 50)) << rig.d->ErrorString.toStdString();
    // Exactly two log lines are written: the database's date and the programming notice.
    EXPECT_EQ(rig.log.lines, (QStringList{QStringLiteral("Databasen är daterad: ")
                                              + QLocale().toString(entry.FileDate, QLocale::ShortFormat),
                                          QStringLiteral("Programmerar...")}));

    // The flash: the cameras, the two active positions right behind them, 50 empty slots, then
    // every later area as it was, 520 bytes higher; nothing written past the programmed length.
    const std::vector<uint8_t> flash = rig.Flash(0, FlashSize128);
    PelkorFlashMapState after;
    ASSERT_TRUE(ParsePelkorFlashMap(flash.data(), FlashSize128, after, error)) << error.toStdString();
    const MapDataStruct& cam = after.PelkorFlashRecord.Cam;
    const MapDataStruct& was = before.PelkorFlashRecord.Cam;
    EXPECT_EQ(+cam.Records, +was.Records);
    EXPECT_EQ(+cam.Stop, was.Stop + 520);
    // The database cameras are copied unchanged from the trimmed image.
    EXPECT_TRUE(std::equal(flash.begin() + cam.Start, flash.begin() + cam.Start + 10 * cam.Records, trimmed.begin() + was.Start));
    const uint32_t personalAt = cam.Start + 10 * cam.Records;
    const KameraPos first = FileRecordToKameraPos(rig.d->PersonalCamList[0]);
    const KameraPos third = FileRecordToKameraPos(rig.d->PersonalCamList[2]);
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + personalAt, flash.begin() + personalAt + 10), Bytes10(&first));
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + personalAt + 10, flash.begin() + personalAt + 20), Bytes10(&third));
    // The 500 bytes of 0xFF are the 50 reserved slots after the two written positions.
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + personalAt + 20, flash.begin() + cam.Stop + 1), std::vector<uint8_t>(500, 0xFF));
    EXPECT_TRUE(std::equal(flash.begin() + cam.Stop + 1, flash.begin() + top + 520, trimmed.begin() + was.Stop + 1));
    EXPECT_EQ(after.PelkorFlashFirstFree, top + 520);
    // Flash between the shifted end of the image and the log stays 0xFF.
    EXPECT_TRUE(std::all_of(flash.begin() + top + 520, flash.begin() + after.PelkorFlashRecord.Log.Start,
                            [](uint8_t b) { return b == 0xFF; }));
    // A personal count of 2 passes because those two slots hold valid positions, unlike the 0xFF
    // slots after them.
    EXPECT_TRUE(CheckPelkorImageAreas(flash.data(), FlashSize128, after, 2, error)) << error.toStdString();

    // The settings memory: position count, installation day, this program and its version.
    ASSERT_TRUE(rig.d->LoadPelkorEE(true));
    // Only the two active positions written are counted.
    EXPECT_EQ(+rig.d->PelkorEE.PersonalCamPos, 2);
    EXPECT_EQ(rig.d->PelkorEE.DB_Year, 27);
    EXPECT_EQ(rig.d->PelkorEE.DB_Month, 3);
    EXPECT_EQ(rig.d->PelkorEE.DB_Day, 15);
    EXPECT_EQ(rig.d->PelkorEE.BL_VerLo, 2);
    EXPECT_EQ(rig.d->PelkorEE.BL_VerHi, 70);

    // The summary after the installation.
    rig.log.lines.clear();
    // Only the first line, the start of the second and the start of the last line of the summary
    // are pinned.
    ASSERT_TRUE(rig.d->DatabaseInfo(0));
    EXPECT_EQ(rig.log.lines.front(), QStringLiteral("Fartkameror"));
    EXPECT_TRUE(rig.log.lines.at(1).startsWith(QStringLiteral("Svenska ")));
    EXPECT_TRUE(rig.log.lines.last().startsWith(QStringLiteral("Övriga ")));
}

// A refused program request in the emulated flash makes InstallDatabase fail with ErrorString set,
// and no log line follows the programming notice.
TEST(InstallDatabase, FailedProgrammingEndsWithTheFlashMessageAfterTheStamp)
{
    DeviceRig rig(Pelkor128());
    rig.ServeControlFile(DemoPelkorTxt({Unit128}));
    rig.vendor.Serve(ArchivePath, Archive(GeneratePelkorImage(SmallSpec())));
    ASSERT_TRUE(rig.Attach());
    ASSERT_TRUE(rig.d->DownloadDatabaseList(true, 0x42));
    rig.dev->emulator.WithState([](devicesim::DeviceState& s) {
        devicesim::Flash(s).faults.refusedPrograms.push_back({0x4000, 0x01, 1000});
    });
    EXPECT_FALSE(rig.d->InstallDatabase(0, false, 50));
    EXPECT_FALSE(rig.d->ErrorString.isEmpty());
    EXPECT_EQ(rig.log.lines.last(), QStringLiteral("Programmerar..."));
    // The settings memory is written before the flash and keeps the new stamp.
    ASSERT_TRUE(rig.d->LoadPelkorEE(true));
    EXPECT_EQ(rig.d->PelkorEE.DB_Year, 27);
    // This install did not include personal positions, so the stored count is 0.
    EXPECT_EQ(+rig.d->PelkorEE.PersonalCamPos, 0);
}

// Seeds a CFG header at flash address 0 with the device's own settings, then installs 300
// generated positions together with the personal list.
TEST(InstallDatabase, VigilnavKeepsItsOwnHeaderSettings)
{
    VigilnavDemoSpec spec;
    spec.Positions = 300;
    devicesim::EmulatorOptions options;
    options.family = devicesim::Family::Vigilnav;
    DeviceRig rig({}, options);
    rig.vendor.Serve(QStringLiteral("quibbel/Vigilnav.zip"),
                     BuildZip({{QStringLiteral("Vigilnav.OUT"), GenerateVigilnavRecords(spec)}}));
    ASSERT_TRUE(rig.Attach()) << rig.d->ErrorString.toStdString();
    ASSERT_TRUE(rig.d->IsVigilnav);

    CFG own{};
    own.MaxPos = 7;
    own.DisplayMode = 3;
    own.Brightness = 200;
    own.MemoryType = 5;
    own.CheckNumber = 0xDEADBEEF;
    own.TimeBeforeWarning = 30;
    own.AllowedOverspeed = 12;
    own.LoadedWithVer = 9;
    // The header is written into flash directly, as the device's existing settings.
    rig.SetFlash(0, &own, sizeof own);

    ASSERT_TRUE(rig.d->DownloadDatabaseList(false, 1234)) << rig.d->ErrorString.toStdString();
    const std::vector<uint8_t> built = rig.d->DatabaseList[0].buffer;
    const uint32_t top = rig.d->DatabaseList[0].TopAddress;
    rig.d->PersonalCamList = PersonalPositions();
    ASSERT_TRUE(rig.d->InstallDatabase(0, true, 50)) << rig.d->ErrorString.toStdString();

    const std::vector<uint8_t> flash = rig.Flash(0, top + 30);
    CFG header;
    // MaxPos is expected to count the 300 generated positions plus the 2 active personal ones.
    std::memcpy(&header, flash.data(), sizeof header);
    EXPECT_EQ(+header.MaxPos, 302); // the reservation count is not used for this family
    // Bytes 2 to 14 of the header must keep the device's own values.
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 2, flash.begin() + 15),
              std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&own) + 2, reinterpret_cast<const uint8_t*>(&own) + 15));
    EXPECT_EQ(header.LoadedWithVer, 22);
    // From byte 16 up to TopAddress, the flash must match the built image.
    EXPECT_TRUE(std::equal(flash.begin() + 16, flash.begin() + top, built.begin() + 16));
    const MemPos first = FileRecordToMemPos(rig.d->PersonalCamList[0]);
    const MemPos third = FileRecordToMemPos(rig.d->PersonalCamList[2]);
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + top, flash.begin() + top + 10), Bytes10(&first));
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + top + 10, flash.begin() + top + 20), Bytes10(&third));
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + top + 20, flash.begin() + top + 30), std::vector<uint8_t>(10, 0xFF));
}

TEST(InstallDatabase, RefusalsNameTheirReason)
{
    // An image whose areas leave 95 bytes below the log, on a device object without a port: the
    // refusals come before anything is written.
    PelkorImageBuilder b;
    // The one camera ends at TopAddress, 0x100 + 10, and the log starts 95 bytes later.
    b.Area(PelkorArea::Cam, EncodeCamera(59.0f, 18.0f, 50, 1), 1).FixedArea(PelkorArea::Log, 0x100 + 10 + 95, 0xFFFF);
    const std::vector<uint8_t> image = b.Build();
    // Ten slots of 10 bytes need 100 bytes against the 95 free, and 2 active positions plus 8
    // reserved slots make the same 10 slots. With flashsize 0x100 (256), the database up to
    // TopAddress, 0x10A or 266 bytes, does not fit.
    const struct {
        const char* name;
        bool cam;
        bool includePersonal;
        uint16_t reserve;
        uint32_t flashsize;
        const char* message;
    } cases[] = {
        {"extra slots", true, false, 10, 0x10000, "Ingen plats för extra reserverat utrymme för egna positioner (10)"},
        {"positions and slots", true, true, 8, 0x10000,
         "Ingen plats för befintliga egna positioner och extra reserverat utrymme för egna positioner (10)"},
        {"flash too small", false, false, 0, 0x100, "Databasen ryms inte i minnet, databasens storlek: 266 tillgängligt: 256"},
    };
    for (const auto& c : cases) {
        RecordingSink log;
        // Never connected: the fields are set by hand so the object looks like a Pelkor with one
        // downloaded database.
        TVigilPelkor d;
        d.SetReporting(&log);
        d.IsPelkor = true;
        d.IsCam = c.cam;
        d.flashsize = c.flashsize;
        d.PersonalCamList = PersonalPositions();
        DatabaseListStruct entry;
        entry.buffer = image;
        // The buffer is padded with 0xFF to DatabaseBufferSize, while memsize keeps the real image
        // length.
        entry.buffer.resize(DatabaseBufferSize, 0xFF);
        entry.memsize = uint32_t(image.size());
        entry.TopAddress = 0x100 + 10;
        entry.Downloaded = true;
        d.DatabaseList.push_back(std::move(entry));
        d.NumDB = 1;
        d.DatabaseListUsed = true;
        EXPECT_FALSE(d.InstallDatabase(0, c.includePersonal, c.reserve)) << c.name;
        // The refusal is the caller's one line to write, not written here as well.
        EXPECT_EQ(d.ErrorString, QString::fromUtf8(c.message)) << c.name;
        EXPECT_TRUE(log.lines.isEmpty()) << c.name;
        // The image bytes in the buffer must be untouched, so nothing was rearranged before the
        // refusal.
        EXPECT_TRUE(std::equal(image.begin(), image.end(), d.DatabaseList[0].buffer.begin())) << c.name;
    }
}

// A refusal found by the final image check must come before the settings memory is stamped:
// otherwise the device claims a database it never got.
TEST(InstallDatabase, AnImageTheFinalCheckRefusesLeavesTheDeviceUntouched)
{
    DeviceRig rig(Pelkor128());
    rig.ServeControlFile(DemoPelkorTxt({Unit128}));
    rig.vendor.Serve(ArchivePath, Archive(GeneratePelkorImage(SmallSpec())));
    ASSERT_TRUE(rig.Attach());
    ASSERT_TRUE(rig.d->DownloadDatabaseList(true, 0x42));
    const std::vector<uint8_t> eepromBefore = EepromBytes(rig.dev->emulator);
    // Counting commands first lets the check below look only at those the install sends.
    const size_t commandsBefore = rig.dev->emulator.WithState([](devicesim::DeviceState& s) { return s.received.size(); });
    // A position the image check refuses (too close to 0/0).
    rig.d->PersonalCamList = {KameraPosToFileRecord({0.5f, 0.5f, 50, 0x31}, QDateTime(QDate(2026, 5, 1), QTime(8, 0)))};
    rig.d->NumPC = 1;
    EXPECT_FALSE(rig.d->InstallDatabase(0, true, 0));
    const auto written = rig.dev->emulator.WithState([&](devicesim::DeviceState& s) {
        std::string letters;
        for (size_t i = commandsBefore; i < s.received.size(); ++i)
            letters += char(s.received[i].front());
        return letters;
    });
    // Only the first byte of each command sent during the install is collected. None may be f, t
    // or d, and the settings memory must read as before.
    EXPECT_EQ(written.find_first_of("ftd"), std::string::npos) << written;
    EXPECT_EQ(EepromBytes(rig.dev->emulator), eepromBefore);
}
