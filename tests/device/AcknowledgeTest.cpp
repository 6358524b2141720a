/*
 * Drives the Pelkor acknowledgement readers against an emulated device, which the fixture opens
 * and puts in command mode before each test. Most tests send "*a" through askIdentity, so the
 * status byte after its 6 data bytes is what GetPelkorAckNack or ClearPelkorNack reads next.
 * Emulator plans such as NakCommand, CorruptAnswer, DropAnswer and TruncateAnswer shape those
 * answers, counted from the next command sent. Each test then checks the return value together
 * with Error, ErrorChar and ErrorString.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString Bit0And4 = QStringLiteral("Flashminnet svarar ej i tid Ingen kontakt med eeprom ");

// An emulated Pelkor in command mode; "*a" answers 6 identity bytes and a status byte.
struct PelkorLine : ::testing::Test {
    EmulatedDevice dev;
    // Alias for the device object that the emulator is wired to; every test calls through it.
    TVigilPelkor& d = *dev.device;

    void SetUp() override
    {
        ASSERT_TRUE(dev.Open());
        dev.EnterCommandMode();
    }

    // Sends "*a" and takes its 6 data bytes, leaving the status byte on the line.
    void askIdentity()
    {
        d.AddPelkorCommand('a');
        ASSERT_TRUE(d.SendCommand());
        ASSERT_EQ(d.ReceiveData(6), 6);
    }
};

} // namespace

TEST_F(PelkorLine, AckLeavesTheErrorFieldsAlone)
{
    // A leftover error from before; the ACK path must not overwrite it.
    d.Error = -5;
    d.ErrorString = QStringLiteral("tidigare");
    askIdentity();
    // As these tests use them, the arguments are: ask for the error flags on NAK, clear errors,
    // read the status from the line, and a status byte used when the line is not read.
    EXPECT_TRUE(d.GetPelkorAckNack(true, true, true, 0));
    EXPECT_EQ(d.Error, -5);
    EXPECT_EQ(d.ErrorString, QStringLiteral("tidigare"));
}

TEST_F(PelkorLine, NakWithFlags0x11FollowedByAck)
{
    struct Case {
        bool clearErrors;
        bool result;
        int32_t error;
        QString text;
    };
    // Without clearing, the NAK ends as Error -8 with the text for flag bits 0 and 4 (0x11). With
    // clearing, the same answers count as success and reset Error and ErrorString.
    for (const Case& c : {Case{false, false, -8, Bit0And4}, Case{true, true, 0, QString()}}) {
        SCOPED_TRACE(c.clearErrors);
        dev.emulator.NakCommand(1, 0x11);
        askIdentity();
        EXPECT_EQ(d.GetPelkorAckNack(true, c.clearErrors, true, 0), c.result);
        EXPECT_EQ(d.Error, c.error);
        EXPECT_EQ(d.ErrorString, c.text);
        // The flags byte is kept in both passes, whatever the result.
        EXPECT_EQ(d.PelkorErrorFlags.flags, 0x11);
    }
    const auto sent = dev.emulator.WithState([](devicesim::DeviceState& s) { return s.received; });
    // Each pass sends the identity command and then the 'c' error-flag query that the NAK brings
    // about.
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{{'a'}, {'c'}, {'a'}, {'c'}}));
}

TEST_F(PelkorLine, NakWithoutErrorQueryChangesNothing)
{
    d.Error = 0;
    // With no error query, a NAK passed in directly returns false when Error is 0 and leaves it
    // there.
    EXPECT_FALSE(d.GetPelkorAckNack(false, true, false, TVigilPelkor::NAK));
    EXPECT_EQ(d.Error, 0);
    d.Error = -8;
    EXPECT_TRUE(d.GetPelkorAckNack(false, true, false, TVigilPelkor::NAK)) << "an earlier -8 counts as cleared";
    EXPECT_EQ(d.Error, 0);
}

TEST_F(PelkorLine, UnexpectedStatusBytes)
{
    // The line is not read, so the passed 0x41 is taken as an unexpected status. It is kept in
    // ErrorChar and shown in hex in the text.
    EXPECT_FALSE(d.GetPelkorAckNack(true, true, false, 0x41));
    EXPECT_EQ(d.Error, -7);
    EXPECT_EQ(d.ErrorChar, 0x41);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Oväntat tecken i buffern, hex: 41"));

    // NAK, and the error-flags answer ends in something other than ACK.
    dev.emulator.NakCommand(1, 0x01);
    // Position 1 of the second answer, right after the flags byte, gets 0xAB where the ACK would
    // be.
    dev.emulator.CorruptAnswer(2, 1, 0xAB);
    askIdentity();
    EXPECT_FALSE(d.GetPelkorAckNack(true, true, true, 0));
    EXPECT_EQ(d.Error, -7);
    EXPECT_EQ(d.ErrorChar, 0xAB);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Oväntat tecken i buffern, hex: AB"));
}

TEST_F(PelkorLine, MissingAnswers)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.GetPelkorAckNack(true, true, true, 0));
    EXPECT_EQ(d.Error, -4);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Inget svar från enhet"));
    // An empty line must give up within a bounded wait rather than hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    dev.emulator.NakCommand(1, 0x80);
    dev.emulator.DropAnswer(2);
    askIdentity();
    // Cleared so that the expected text can only come from this call.
    d.ErrorString.clear();
    EXPECT_FALSE(d.GetPelkorAckNack(true, true, true, 0));
    EXPECT_EQ(d.Error, -4);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Inget svar från enhet"));
}

TEST_F(PelkorLine, ClearPelkorNack)
{
    struct Case {
        const char* name;
        std::function<void()> plan;
        bool result;
        int32_t error;
        uint8_t errorChar;
    };
    auto& emu = dev.emulator;
    // Each case plans one way the identity answer or the error-flag answer can go. ClearPelkorNack
    // returns true only when an ACK finally arrives, and in every case it leaves ErrorString
    // empty.
    const Case cases[] = {
        {"ack", [] {}, true, 0, 0},
        {"nak, flags, ack", [&] { emu.NakCommand(1, 0x22); }, true, 0, 0},
        {"nak, flags, garbage", [&] { emu.NakCommand(1, 0x22); emu.CorruptAnswer(2, 1, 0x33); }, false, -7, 0x33},
        {"nak, no flags", [&] { emu.NakCommand(1, 0x22); emu.DropAnswer(2); }, false, -4, 0},
        {"garbage status", [&] { emu.CorruptAnswer(1, 6, 0x44); }, false, -7, 0x44},
        {"no status", [&] { emu.TruncateAnswer(1, 6); }, false, -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case so that any value checked comes from this pass alone.
        d.Error = 0;
        d.ErrorChar = 0;
        d.ErrorString.clear();
        c.plan();
        askIdentity();
        EXPECT_EQ(d.ClearPelkorNack(), c.result);
        EXPECT_EQ(d.Error, c.error);
        EXPECT_EQ(d.ErrorChar, c.errorChar);
        EXPECT_TRUE(d.ErrorString.isEmpty());
    }
}

TEST_F(PelkorLine, ReceiveDataChecksTheLength)
{
    dev.emulator.SendRaw({1, 2, 3, 4});
    // Only 4 of the 6 bytes arrive, so the call returns 0, not 4, with Error -5 and both counts in
    // the text.
    EXPECT_EQ(d.ReceiveData(6), 0);
    EXPECT_EQ(d.Error, -5);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Timeout, för få tecken i inkommande buffer, 4 av önskade 6"));

    // With nothing left on the line the error is -4, not the short-count -5.
    EXPECT_EQ(d.ReceiveData(1), 0);
    EXPECT_EQ(d.Error, -4);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Timeout, ingen inkommande data"));

    dev.emulator.SendRaw({9, 8, 7});
    EXPECT_EQ(d.ReceiveData(3), 3);
    EXPECT_EQ(d.InBuffer[0], 9);
    EXPECT_EQ(d.InBuffer[2], 7);
}
