/*
 * Drives the driver's ReadFlash and ProgramFlash against an emulated Pelkor or Vigilnav through
 * FlashRig. It checks the commands that reach the device, the bytes moved and the error reported.
 * Parameterised suites cover the block layout on the wire and the retry rules for refused programs
 * and wrong checksums. Further tests cover verification, Vigilnav refusals, unplugging, cancelling
 * and progress reports. Commands are compared as short strings built by FlashRig::Commands, such
 * as "e@10+528" for a Pelkor command with address 10 and length 528.
 */
#include "FlashRig.h"
#include "QtPrinters.h"
#include "RecordingSink.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using devicesim::Family;
using Strings = std::vector<std::string>;

// ---- Blocks on the wire, for reads and writes of both families ----

struct WireCase {
    std::string name;
    FlashRig::Setup setup;
    // True runs ProgramFlash; false runs ReadFlash.
    bool write;
    uint32_t address;
    uint32_t count;
    // The rig's strings for every command the operation sends, in order.
    Strings expected;
    // Bytes past the request that a write carries (an FTDI-type adapter writes whole pages).
    uint32_t carried = 0;
    friend void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }
};

class FlashWire : public testing::TestWithParam<WireCase> {};

TEST_P(FlashWire, SendsTheseBlocksAndMovesTheBytes)
{
    const WireCase& c = GetParam();
    FlashRig rig(c.setup);
    // 64 spare bytes past everything the operation may touch make any overrun visible.
    const uint32_t span = c.count + c.carried + 64;
    // Flash and source use different seeds, so every written byte can be told apart from what was
    // there before.
    rig.FillFlash(c.address, Pattern(span, 1));
    const auto source = Pattern(span, 9);
    std::vector<uint8_t> into(span, 0);

    ASSERT_TRUE(c.write ? rig.d.ProgramFlash(int32_t(c.address), int32_t(c.count), source.data(), false)
                        : rig.d.ReadFlash(c.address, c.count, into.data()))
        << rig.d.ErrorString.toStdString();
    EXPECT_EQ(rig.Commands(), c.expected);

    const auto flash = rig.FlashBytes(c.address, span);
    const uint32_t moved = c.count + c.carried;
    if (c.write) {
        EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + moved, source.begin()));
        // Past the moved bytes, the flash must keep its seed-1 pattern.
        EXPECT_TRUE(std::equal(flash.begin() + moved, flash.end(), Pattern(span, 1).begin() + moved)) << "written past the block";
    } else {
        EXPECT_TRUE(std::equal(into.begin(), into.begin() + c.count, flash.begin()));
        // The read buffer starts zeroed, so any nonzero byte past count means the read went too
        // far.
        EXPECT_TRUE(std::all_of(into.begin() + c.count, into.end(), [](uint8_t b) { return b == 0; })) << "read past the request";
    }
}

// Each setup gives family, adapter, pagesize and pages; the last flag turns on Pelkor block
// checksums.
const FlashRig::Setup PelkorPlain{Family::Pelkor, AdapterKind::Maker, 528, 8192, false};
const FlashRig::Setup PelkorChecked{Family::Pelkor, AdapterKind::Maker, 528, 8192, true};
const FlashRig::Setup VigilnavMaker{Family::Vigilnav, AdapterKind::Maker, 264, 2048, false};
const FlashRig::Setup VigilnavFtdi{Family::Vigilnav, AdapterKind::Ftdi, 32, 2048, false};

// Pelkor reads go in page-sized blocks from the start address, so 529 bytes from 10 give 528 then
// 1, and a checked transfer adds an "s" after each block. Pelkor writes are cut at page
// boundaries, so 1056 bytes from 1040 give 16, 528 and 512. A Vigilnav read of nothing still sends
// its "E". An "H" precedes a Maker block only when the block size changes. An FTDI write of 70
// bytes sends three whole 32-byte pages, carrying 26 bytes past the request.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlashWire,
    testing::Values(
        WireCase{"PelkorReadNothing", PelkorChecked, false, 10, 0, {}},
        WireCase{"PelkorReadPagePlusOneFrom10", PelkorPlain, false, 10, 529, {"e@10+528", "e@538+1"}},
        WireCase{"PelkorReadChecked", PelkorChecked, false, 10, 529, {"e@10+528", "s@10+528", "e@538+1", "s@538+1"}},
        WireCase{"PelkorWrite3Unaligned", PelkorPlain, true, 1000, 3, {"d@1000+3"}},
        WireCase{"PelkorWriteTwoPagesFrom16BeforeBoundary", PelkorPlain, true, 1040, 1056,
                 {"d@1040+16", "d@1056+528", "d@1584+512"}},
        WireCase{"PelkorWriteChecked", PelkorChecked, true, 528, 600, {"d@528+528", "s@528+528", "d@1056+72", "s@1056+72"}},
        WireCase{"VigilnavReadNothing", VigilnavMaker, false, 300, 0, {"E@300"}},
        WireCase{"VigilnavRead1500", VigilnavMaker, false, 100, 1500, {"E@100", "F", "F"}},
        WireCase{"VigilnavWriteShortLastBlock", VigilnavMaker, true, 0, 300, {"H264", "G@0+264", "H36", "G@264+36"}},
        WireCase{"VigilnavWriteSameSizeOnce", VigilnavMaker, true, 264, 528, {"H264", "G@264+264", "G@528+264"}},
        WireCase{"VigilnavFtdiWholePagesNoBlockSize", VigilnavFtdi, true, 0, 70, {"G@0+32", "G@32+32", "G@64+32"}, 26},
        WireCase{"VigilnavFtdiShortWrite", VigilnavFtdi, true, 5, 3, {"G@5+3"}}),
    [](const testing::TestParamInfo<WireCase>& p) { return p.param.name; });

// ---- Refusals, wrong checksums and their retry limits (Pelkor, block at 0x000410) ----

struct RetryCase {
    std::string name;
    bool checksum;
    bool write;
    uint8_t flags;    // program refusals with these error flags...
    int refusals;     // ...this many times
    int wrongSums;    // checksum answered wrong this many times
    std::string error; // empty: succeeds
    Strings expected = {}; // the commands for the block, when given
    friend void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }
};

class FlashRetry : public testing::TestWithParam<RetryCase> {};

TEST_P(FlashRetry, RetriesTheBlockUpToTheLimit)
{
    const RetryCase& c = GetParam();
    FlashRig rig({Family::Pelkor, AdapterKind::Maker, 528, 8192, c.checksum});
    // 0x410 is 1040, the address the expected commands show in decimal.
    constexpr uint32_t Block = 0x410;
    // Both faults target the block at 0x410; a count of zero leaves that fault out.
    rig.Faults([&](devicesim::FlashFaults& f) {
        f.refusedPrograms.push_back({Block, c.flags, c.refusals});
        f.wrongChecksums.push_back({Block, c.wrongSums});
    });
    const auto source = Pattern(100, 3);
    std::vector<uint8_t> into(100);
    // A read needs the source already in the flash to compare against.
    if (!c.write)
        rig.FillFlash(Block, source);

    const bool ok = c.write ? rig.d.ProgramFlash(Block, 100, source.data(), false) : rig.d.ReadFlash(Block, 100, into.data());
    EXPECT_EQ(ok, c.error.empty());
    if (!c.error.empty()) {
        EXPECT_EQ(rig.d.ErrorString.toStdString(), c.error);
        return;
    }
    // After a write the flash must equal the source; after a read, the buffer must.
    EXPECT_EQ(c.write ? rig.FlashBytes(Block, 100) : into, source);
    if (!c.expected.empty()) {
        EXPECT_EQ(rig.Commands(), c.expected);
    }
}

// Ten wrong checksums still succeed and eleven fail, so a block gets at most eleven tries; flash
// timeouts (0x01) follow the same limit. Each refusal is followed by a "c" command. After that,
// framing (0x04) or overrun (0x08) alone is ignored, and a timeout resends the block. A write
// error (0x02) is left to the checksum when checksums are on and resent when they are off. Any
// other flag, such as 0x10, fails at once. Error messages name the block as 000410h.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlashRetry,
    testing::Values(
        RetryCase{"ReadChecksumWrongTwiceThenRight", true, false, 0, 0, 2, "",
                  {"e@1040+100", "s@1040+100", "e@1040+100", "s@1040+100", "e@1040+100", "s@1040+100"}},
        RetryCase{"ReadChecksumWrong10Times", true, false, 0, 0, 10, ""},
        RetryCase{"ReadChecksumWrong11Times", true, false, 0, 0, 11, "Checksummafel vid läsning"},
        RetryCase{"WriteChecksumWrongTwiceThenRight", true, true, 0, 0, 2, "",
                  {"d@1040+100", "s@1040+100", "d@1040+100", "s@1040+100", "d@1040+100", "s@1040+100"}},
        RetryCase{"WriteChecksumWrong11Times", true, true, 0, 0, 11, "Checksummafel på adress 000410h."},
        RetryCase{"FramingBitOnlyIsDropped", true, true, 0x04, 1, 0, "", {"d@1040+100", "c", "s@1040+100"}},
        RetryCase{"OverrunBitOnlyIsDropped", false, true, 0x08, 1, 0, "", {"d@1040+100", "c"}},
        RetryCase{"FlashTimeoutSendsAgain", true, true, 0x05, 1, 0, "", {"d@1040+100", "c", "d@1040+100", "s@1040+100"}},
        RetryCase{"FlashTimeout10Times", true, true, 0x01, 10, 0, ""},
        RetryCase{"FlashTimeout11Times", true, true, 0x01, 11, 0,
                  "Programmeringsfel: Inget svar från flashminnet på adress 000410h."},
        RetryCase{"WriteErrorLeftToTheChecksum", true, true, 0x02, 1, 0, "",
                  {"d@1040+100", "c", "s@1040+100", "d@1040+100", "s@1040+100"}},
        RetryCase{"WriteErrorWithoutChecksumSendsAgain", false, true, 0x02, 1, 0, "", {"d@1040+100", "c", "d@1040+100"}},
        RetryCase{"WriteErrorEveryTime", true, true, 0x02, 11, 0, "Programmeringsfel: Verifieringsfel på adress 000410h."},
        RetryCase{"OtherFlagsFailAtOnce", true, true, 0x10, 1, 0, "Ingen kontakt med eeprom "}),
    [](const testing::TestParamInfo<RetryCase>& p) { return p.param.name; });

// ---- Verification, Vigilnav refusals, unplugging, cancelling ----

TEST(FlashVerify, ReportsTheFirstDifferingAddress)
{
    // Bit 3 of the byte at 0x1005 is flipped only on the way back. Programming therefore lands,
    // but verification sees a difference and names that address.
    for (const FlashRig::Setup& setup : {PelkorPlain, VigilnavMaker}) {
        FlashRig rig(setup);
        rig.Faults([](devicesim::FlashFaults& f) {
            f.flipAddress = 0x1005;
            f.flipBit = 3;
        });
        const auto source = Pattern(64, 5);
        EXPECT_FALSE(rig.d.ProgramFlash(0x1000, 64, source.data(), true));
        EXPECT_EQ(rig.d.ErrorString, QStringLiteral("Verifieringsfel på adress 001005h."));
        EXPECT_EQ(rig.FlashBytes(0x1000, 64), source); // the flash holds the data; the way back lies
    }
}

TEST(FlashVerify, AnUnreadableRangeFailsTheVerification)
{
    FlashRig rig(PelkorChecked);
    // With checksums on, the flipped byte makes the read-back fail instead of differing, so the
    // error is the read failure.
    rig.Faults([](devicesim::FlashFaults& f) { f.flipAddress = 0x1005; });
    const auto source = Pattern(64, 5);
    EXPECT_FALSE(rig.d.ProgramFlash(0x1000, 64, source.data(), true));
    EXPECT_EQ(rig.d.ErrorString, QStringLiteral("Kan inte läsa för verifiering"));
}

TEST(VigilnavProgram, RefusalAndSilenceEndTheWrite)
{
    FlashRig refused(VigilnavMaker);
    // The program command at 264 (0x108) is refused once with flags 0x03. On a Vigilnav that ends
    // the write with error -8, and the refused block stays erased.
    refused.Faults([](devicesim::FlashFaults& f) { f.refusedPrograms.push_back({264, 0x03, 1}); });
    const auto source = Pattern(600, 2);
    EXPECT_FALSE(refused.d.ProgramFlash(0, 600, source.data(), false));
    EXPECT_EQ(refused.d.Error, -8);
    EXPECT_EQ(refused.d.ErrorString, QStringLiteral("Programmeringsfel, adress 000108"));
    EXPECT_EQ(refused.FlashBytes(264, 264), std::vector<uint8_t>(264, 0xFF));

    FlashRig silent(VigilnavMaker);
    silent.dev.emulator.DropAnswer(2); // the answer to the first program command
    EXPECT_FALSE(silent.d.ProgramFlash(0, 600, source.data(), false));
    // No answer gives error -4, and the message names the block's address, 000000.
    EXPECT_EQ(silent.d.Error, -4);
    EXPECT_EQ(silent.d.ErrorString, QStringLiteral("Inget svar vid programmering av adress 000000"));
}

TEST(FlashUnplug, MidWriteEndsInFailureNotAHang)
{
    for (const FlashRig::Setup& setup : {PelkorChecked, VigilnavMaker}) {
        FlashRig rig(setup);
        const auto source = Pattern(10 * setup.pagesize, 4);
        const auto started = std::chrono::steady_clock::now();
        // The fourth program command ("d" on a Pelkor, "G" on a Vigilnav) unplugs the device.
        // Pages 0 to 2 then hold the source and the rest stays erased.
        rig.dev.emulator.UnplugOnCommand("dG", 4);
        EXPECT_FALSE(rig.d.ProgramFlash(0, int32_t(source.size()), source.data(), true));
        EXPECT_FALSE(rig.d.ErrorString.isEmpty());
        // The 20-second bound catches a driver that keeps waiting on a device that is gone.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_FALSE(rig.dev.emulator.Plugged());
        const auto flash = rig.FlashBytes(0, uint32_t(source.size()));
        EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + 3 * setup.pagesize, source.begin()));
        EXPECT_TRUE(std::all_of(flash.begin() + 3 * setup.pagesize, flash.end(), [](uint8_t b) { return b == 0xFF; }));
    }
}

TEST(FlashCancel, StopsAtABlockBoundaryWithoutAMessage)
{
    FlashRig rig(PelkorChecked);
    // Cancelled is set before either call, so neither call sends a command or sets an error
    // message.
    rig.d.Cancelled = true;
    std::vector<uint8_t> buffer(2000);
    EXPECT_FALSE(rig.d.ReadFlash(0, 2000, buffer.data()));
    EXPECT_FALSE(rig.d.ProgramFlash(0, 2000, buffer.data(), true));
    EXPECT_TRUE(rig.d.ErrorString.isEmpty());
    EXPECT_TRUE(rig.Commands().empty());
}

} // namespace

namespace {

TEST(FlashProgress, RunsFromTheStartToTheWholeCount)
{
    FlashRig rig(PelkorChecked);
    RecordingSink sink;
    // The sink records each progress report as a pair of done and total bytes.
    rig.d.SetReporting(&sink);
    const auto source = Pattern(1500, 1);
    ASSERT_TRUE(rig.d.ProgramFlash(100, 1500, source.data(), true));
    ASSERT_GE(sink.bars.size(), 4u);
    EXPECT_EQ(sink.bars.front(), (std::pair<qint64, qint64>{0, 1500}));
    EXPECT_EQ(sink.bars.back(), (std::pair<qint64, qint64>{1500, 1500}));
    // the read-back for verification reports from 0 again
    EXPECT_NE(std::find(sink.bars.begin() + 1, sink.bars.end(), std::pair<qint64, qint64>{0, 1500}), sink.bars.end());

    FlashRig vigilnav(VigilnavMaker);
    RecordingSink readSink;
    vigilnav.d.SetReporting(&readSink);
    std::vector<uint8_t> into(1500);
    ASSERT_TRUE(vigilnav.d.ReadFlash(0, 1500, into.data()));
    ASSERT_FALSE(readSink.bars.empty());
    EXPECT_EQ(readSink.bars.back(), (std::pair<qint64, qint64>{1500, 1500}));
    // Vigilnav read progress never goes backwards.
    EXPECT_TRUE(std::is_sorted(readSink.bars.begin(), readSink.bars.end()));
}

} // namespace
