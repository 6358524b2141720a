// A Vigilnav database installation cut short, on a model 3 behind the maker's interface and on an
// older unit behind FTDI: cut at each of its phases by a cancellation and by a pulled plug, and a
// device left half-written by an installation that wrote its header first. Afterwards the device
// answers, and the next update installs a whole database with the owner's positions back.

#include "UpdateRig.h"

#include "DemoFirmware.h"
#include "FlashMemory.h"
#include "ZipWriter.h"

#include "cameras/PersonalCams.h"
#include "database/RecordConversions.h"
#include "flash/FlashBlocks.h"
#include "flows/FirmwareUpdateFlow.h"
#include "flows/InformationFlow.h"
#include "flows/SettingsFlow.h"
#include "flows/VendorClients.h"
#include "settings/VigilnavSettingsEditor.h"
#include "records/FirmwareList.h"
#include "records/Pic32.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <tuple>

namespace {

constexpr int DatabasePositions = 200;
constexpr int OldPositions = 120;
// Where the old database's installation put the owner's positions: behind its own cameras.
constexpr int OldPersonalAt = OldPositions - 3;
const float PersonalLat[] = {57.7041f, 57.781f, 59.3293f};
const QString Interrupted = QStringLiteral("Operationen avbruten av användaren");

enum class Model { Three, OlderBehindFtdi };
enum class Cut { Cancel, Unplug };

// A Vigilnav of the given model holding an older database of 120 positions, the owner's three last,
// and the vendor offering a larger one.
class VigilnavCutRig : public UpdateRig {
public:
    void Prepare(Model model)
    {
        devicesim::DeviceProfile profile;
        if (model == Model::OlderBehindFtdi) {
            profile.verHi = 1;
            profile.verLo = 5;
            profile.ftdiFlashPages = 2048;
        }
        UseDevice({.family = devicesim::Family::Vigilnav,
                   .adapter = model == Model::Three ? AdapterKind::Maker : AdapterKind::Ftdi},
                  profile);

        QByteArray records;
        for (int i = 0; i < DatabasePositions; ++i) {
            FileRecord r = KameraPosToFileRecord(KameraPos{56.0f + 0.01f * float(i), 14.0f, 80, 0x02});
            r.Flags = 0x01;
            records.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        vendor.Serve(QStringLiteral("quibbel/Vigilnav.zip"), BuildZip({{QStringLiteral("Vigilnav.OUT"), records}}));

        CFG header{};
        header.MaxPos = OldPositions;
        header.DisplayMode = 2;
        header.MemoryType = model == Model::Three ? 5 : 2;
        header.TimeBeforeWarning = 12;
        header.LoadedWithVer = 22;
        dev->emulator.WithState([&](devicesim::DeviceState& s) {
            auto& flash = devicesim::Flash(s).bytes;
            std::memcpy(flash.data(), &header, sizeof header);
            for (int i = 0; i < OldPositions; ++i) {
                const bool personal = i >= OldPersonalAt;
                const MemPos m = personal ? StoredPosition(PersonalLat[i - OldPersonalAt], 12.0f, true) : StoredPosition(58.0f + 0.01f * float(i), 13.0f, false);
                std::memcpy(flash.data() + 16 + 10 * i, &m, sizeof m);
            }
        });
        ask.personal = {true, PersonalCamsKeep::Keep, PersonalCamsExport::DontSave, 0};
    }

    std::vector<uint8_t> Flash(size_t count)
    {
        return dev->emulator.WithState([&](devicesim::DeviceState& s) {
            const auto& bytes = devicesim::Flash(s).bytes;
            return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(count));
        });
    }
    void SetFlash(const std::vector<uint8_t>& bytes)
    {
        dev->emulator.WithState([&](devicesim::DeviceState& s) { std::copy(bytes.begin(), bytes.end(), devicesim::Flash(s).bytes.begin()); });
    }
    uint32_t PageSize()
    {
        return dev->emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Flash(s).pagesize; });
    }
    bool WholePages() { return dev->emulator.WithState([](devicesim::DeviceState& s) { return s.adapter == AdapterKind::Ftdi; }); }

    // The positions the flash's header claims, and which of them are the owner's.
    std::vector<float> PersonalLatitudes()
    {
        CFG header;
        std::memcpy(&header, Flash(16).data(), sizeof header);
        const std::vector<uint8_t> flash = Flash(16 + 10 * size_t(header.MaxPos));
        std::vector<float> found;
        for (int i = 0; i < header.MaxPos; ++i) {
            MemPos m;
            std::memcpy(&m, flash.data() + 16 + 10 * i, sizeof m);
            if (m.memflags & 0x20)
                found.push_back(ReadPic32(m.lat).value_or(-1.0f));
        }
        return found;
    }
    uint16_t HeaderCount()
    {
        CFG header;
        std::memcpy(&header, Flash(16).data(), sizeof header);
        return header.MaxPos;
    }
    QString All() const { return log.lines.join(QLatin1Char('\n')); }
    // The vendor's one general firmware build for a model 3, and the REST client that lists it.
    void ServeFirmware()
    {
        GiveVendorClients(ab());
        vendor.Serve(QStringLiteral("quibbel/fw.txt"), QByteArrayLiteral("3,2,5,0,allman.bin\n"));
        vendor.Serve(QStringLiteral("quibbel/allman.bin"), DemoVigilnavFirmwareFile(0x05, {3, 2, 0x05, 'c', 0, 0, {}}));
    }
    bool UpdateFirmware() { return FirmwareUpdateFlow(ab(), log, ask, settings).Button_Firmware(); }

    // The next update, answering yes to whatever it asks: it must end whole, with the database
    // and behind it the owner's three positions, each once.
    void ExpectTheNextUpdateToPutThePositionsBack()
    {
        ab().Cancelled = false;
        ask.yesNo = {true, true, true};
        ASSERT_TRUE(Run()) << qPrintable(All()) << "\n" << qPrintable(ask.asked.join(QLatin1Char('\n')));
        EXPECT_EQ(HeaderCount(), DatabasePositions + 3);
        const std::vector<float> personal = PersonalLatitudes();
        ASSERT_EQ(personal.size(), 3u) << qPrintable(All());
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(personal[size_t(k)], PersonalLat[k]);
    }
};

struct CutCase {
    Model model;
    const char* phase;
    std::string letters;
    // Which command of those letters, from the start of the run; blocks is how many program
    // blocks the installation writes.
    std::function<uint64_t(uint64_t blocks)> nth;
    Cut cut;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << (c.model == Model::Three ? "model 3, " : "older unit, ") << c.phase << (c.cut == Cut::Cancel ? " cancelled" : " unplugged");
}

class VigilnavCut : public VigilnavCutRig, public ::testing::WithParamInterface<CutCase> {
    void SetUp() override { Prepare(GetParam().model); }
};

TEST_P(VigilnavCut, TheNextUpdateInstallsAWholeDatabaseWithThePositionsBack)
{
    const CutCase& c = GetParam();
    const uint32_t image = 16 + 10 * (DatabasePositions + 3);
    const uint64_t blocks = ProgramBlocks(0, image, PageSize(), WholePages()).size();
    ASSERT_GT(blocks, 3u);
    if (c.cut == Cut::Cancel)
        dev->emulator.OnCommand(c.letters, c.nth(blocks), [this] { ab().Cancelled = true; });
    else
        dev->emulator.UnplugOnCommand(c.letters, c.nth(blocks));

    EXPECT_FALSE(Run());
    EXPECT_EQ(log.lines.contains(Interrupted), c.cut == Cut::Cancel) << qPrintable(All());
    EXPECT_FALSE(ab().Connection.IsConnected);
    if (c.cut == Cut::Unplug)
        dev->emulator.Replug();

    // Old header or new, every position it claims is there to be read.
    const uint16_t claimed = HeaderCount();
    EXPECT_TRUE(claimed == OldPositions || claimed == DatabasePositions + 3) << claimed;
    for (float lat : PersonalLatitudes())
        EXPECT_GT(lat, 0.0f);

    ExpectTheNextUpdateToPutThePositionsBack();
}

std::vector<CutCase> Cases()
{
    std::vector<CutCase> cases;
    const auto at = [](uint64_t n) { return [n](uint64_t) { return n; }; };
    for (Model model : {Model::Three, Model::OlderBehindFtdi}) {
        for (Cut cut : {Cut::Cancel, Cut::Unplug}) {
            cases.push_back({model, "reading the positions", "F", at(1), cut});
            cases.push_back({model, "programming an early block", "G", at(2), cut});
            // The old positions lie in the middle of the new image: by now they are overwritten.
            cases.push_back({model, "programming a late block", "G", [](uint64_t blocks) { return blocks - 1; }, cut});
            cases.push_back({model, "programming the header", "G", [](uint64_t blocks) { return blocks; }, cut});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, VigilnavCut, ::testing::ValuesIn(Cases()));

class VigilnavCutModel : public VigilnavCutRig, public ::testing::WithParamInterface<Model> {
    void SetUp() override { Prepare(GetParam()); }
};

// The image reaches the flash byte for byte as before; only its first block, with the header,
// comes last.
TEST_P(VigilnavCutModel, TheHeaderBlockIsWrittenLast)
{
    dev->emulator.WithState([](devicesim::DeviceState& s) { s.received.clear(); });
    ASSERT_TRUE(Run()) << qPrintable(All());
    const std::vector<std::vector<uint8_t>> received =
        dev->emulator.WithState([](devicesim::DeviceState& s) { return s.received; });
    std::vector<uint32_t> addresses;
    for (const std::vector<uint8_t>& command : received)
        if (command[0] == 'G')
            addresses.push_back(uint32_t(command[1]) << 16 | uint32_t(command[2]) << 8 | command[3]);
    const uint32_t image = 16 + 10 * (DatabasePositions + 3);
    std::vector<uint32_t> inOrder;
    for (const FlashBlock& block : ProgramBlocks(0, image, PageSize(), WholePages()))
        inOrder.push_back(block.address);
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses.back(), 0u);
    std::rotate(inOrder.begin(), inOrder.begin() + 1, inOrder.end());
    EXPECT_EQ(addresses, inOrder);
    EXPECT_EQ(HeaderCount(), DatabasePositions + 3);
}

// What an installation that wrote its header first left when it was cut: the new header, the
// blocks written so far, and behind them erased flash the header counts as positions. The
// readout says the database is damaged; the next update offers the program's copy of the
// positions and installs the database whole with them.
class VigilnavHalfWritten : public VigilnavCutRig, public ::testing::WithParamInterface<std::tuple<Model, double>> {
    void SetUp() override { Prepare(std::get<0>(GetParam())); }
};

TEST_P(VigilnavHalfWritten, TheReadoutSaysSoAndTheNextUpdateMendsIt)
{
    const double part = std::get<1>(GetParam());
    const uint32_t image = 16 + 10 * (DatabasePositions + 3);
    const std::vector<uint8_t> old = Flash(image);
    ASSERT_TRUE(Run()) << qPrintable(All());
    const std::vector<uint8_t> whole = Flash(image);
    const auto written = long(double(image) * part) / long(PageSize()) * long(PageSize());
    std::vector<uint8_t> cut = old;
    std::copy(whole.begin(), whole.begin() + written, cut.begin());
    SetFlash(cut);

    log.lines.clear();
    EXPECT_TRUE(ShowDeviceInformation(ab(), log)) << qPrintable(All());
    EXPECT_TRUE(log.lines.contains(DamagedDatabaseLine(ab()))) << qPrintable(All());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Klart!"));

    ask = {};
    ask.yesNo = {true, true};
    ASSERT_TRUE(Run()) << qPrintable(All());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Fel vid utläsning av egna kamerapositioner")));
    ASSERT_EQ(ask.asked.size(), 2) << qPrintable(ask.asked.join(QLatin1Char('\n')));
    EXPECT_TRUE(ask.asked[1].contains(QStringLiteral("programmet har en kopia av dem (3 st")));
    EXPECT_EQ(Flash(image), whole) << "the database whole again, the positions behind it";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, VigilnavCutModel, ::testing::Values(Model::Three, Model::OlderBehindFtdi));
// Cut at an early and at a late block.
INSTANTIATE_TEST_SUITE_P(EarlyAndLate, VigilnavHalfWritten,
                         ::testing::Combine(::testing::Values(Model::Three, Model::OlderBehindFtdi), ::testing::Values(0.2, 0.8)));

// The settings, kept in the header beside the position count, are written as one block: cut at
// it, the header is the old one or the new one, and the database and positions stay usable.
class VigilnavSettingsCut : public VigilnavCutRig, public ::testing::WithParamInterface<std::tuple<Model, Cut>> {
    void SetUp() override { Prepare(std::get<0>(GetParam())); }
};

TEST_P(VigilnavSettingsCut, LeavesTheDatabaseWhole)
{
    const Cut cut = std::get<1>(GetParam());
    ask.vigilnavEditor = [](VigilnavSettingsEditor& editor) { return editor.Set(VigilnavSettingsEditor::SoundsOn, 0); };
    if (cut == Cut::Cancel)
        dev->emulator.OnCommand("G", 1, [this] { ab().Cancelled = true; });
    else
        dev->emulator.UnplugOnCommand("G", 1);
    EXPECT_FALSE(SettingsFlow(ab(), log, ask).Run());
    EXPECT_EQ(log.lines.contains(Interrupted), cut == Cut::Cancel) << qPrintable(All());
    if (cut == Cut::Unplug)
        dev->emulator.Replug();
    EXPECT_EQ(HeaderCount(), OldPositions);
    EXPECT_EQ(PersonalLatitudes().size(), 3u);
    ExpectTheNextUpdateToPutThePositionsBack();
}

INSTANTIATE_TEST_SUITE_P(BothKinds, VigilnavSettingsCut,
                         ::testing::Combine(::testing::Values(Model::Three, Model::OlderBehindFtdi),
                                            ::testing::Values(Cut::Cancel, Cut::Unplug)));

// A model 3 offered one general firmware build: the update stages it, restarts, puts the flash
// start back and reinstalls the database, then restarts once more.
class VigilnavFirmwareCut : public VigilnavCutRig, public ::testing::WithParamInterface<Cut> {
public:
    void SetUp() override
    {
        Prepare(Model::Three);
        ServeFirmware();
    }
    // The program blocks of the staging, and as many again to put the flash start back.
    uint64_t StagingBlocks()
    {
        return ProgramBlocks(0, FirmwareBackupLength(VigilnavFirmwareFile, uint16_t(PageSize())), PageSize(), false).size();
    }
};

// The database the firmware update reinstalls, cut at its second block: the next update mends it.
TEST_P(VigilnavFirmwareCut, AReinstallCutShortIsMendedByTheNextUpdate)
{
    const uint64_t secondDatabaseBlock = 2 * StagingBlocks() + 1 + 2;
    if (GetParam() == Cut::Cancel)
        dev->emulator.OnCommand("G", secondDatabaseBlock, [this] { ab().Cancelled = true; });
    else
        dev->emulator.UnplugOnCommand("G", secondDatabaseBlock);
    EXPECT_FALSE(UpdateFirmware());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Databasuppdatering misslyckades."))) << qPrintable(All());
    if (GetParam() == Cut::Unplug)
        dev->emulator.Replug();
    ExpectTheNextUpdateToPutThePositionsBack();
}

INSTANTIATE_TEST_SUITE_P(CancelAndUnplug, VigilnavFirmwareCut, ::testing::Values(Cut::Cancel, Cut::Unplug));

// The restart after the reinstalled database, the device never coming back: a failure, not
// "Uppdatering slutförd".
TEST_F(VigilnavCutRig, AFirmwareUpdateWhoseDeviceNeverComesBackFromTheLastRestartFails)
{
    Prepare(Model::Three);
    ServeFirmware();
    dev->emulator.UnplugOnCommand("D", 2);
    EXPECT_FALSE(UpdateFirmware());
    EXPECT_FALSE(log.lines.contains(QStringLiteral("Uppdatering slutförd"))) << qPrintable(All());
    EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("Enheten kom inte tillbaka efter omstarten."))) << qPrintable(All());
}

} // namespace
