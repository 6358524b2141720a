/*
 * Checks the output-buffer builders for both command languages. Pelkor frames are "*" plus a
 * letter, then raw little-endian bytes; Vigilnav frames are "&" plus a letter, then each value as
 * uppercase hex text. Starting a frame resets UtBufferPtr, and appends that pass the 8192-byte
 * buffer are cut and flag UtBufferOverflow. SendCommand then refuses the frame. Later tests send
 * through the emulator and check the bytes it parsed, the Vigilnav setters' own error texts, and
 * sending with no port open.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint8_t> frame(const TVigilPelkor& d)
{
    // The bytes built so far: UtBuffer up to UtBufferPtr.
    return {d.UtBuffer.begin(), d.UtBuffer.begin() + d.UtBufferPtr};
}

std::vector<uint8_t> bytes(const char* text)
{
    // No terminating zero, so it can be compared with a frame directly.
    return {text, text + std::strlen(text)};
}

} // namespace

TEST(FrameBuilders, PelkorAndVigilnavBytes)
{
    TVigilPelkor d;
    const uint8_t data[] = {0x00, 0xFF, 0x0A};

    // A new frame starts with '*' and the command letter, hence a pointer of 2.
    d.AddPelkorCommand('d');
    EXPECT_EQ(d.UtBufferPtr, 2);
    // 0x123456 goes out low byte first: 56 34 12.
    d.AddPelkor24int(0x123456);
    d.AddPelkor16int(0xBEEF);
    d.AddPelkorChar(0x7F);
    d.AddPelkorData(data, 3);
    EXPECT_EQ(frame(d), (std::vector<uint8_t>{'*', 'd', 0x56, 0x34, 0x12, 0xEF, 0xBE, 0x7F, 0x00, 0xFF, 0x0A}));

    // Starting a Vigilnav frame drops the Pelkor bytes and begins again at 2.
    d.AddVigilnavCommand('G');
    EXPECT_EQ(d.UtBufferPtr, 2);
    // Here the same value is written as text, most significant digit first: "123456".
    d.AddVigilnav24(0x123456);
    d.AddVigilnav16(0xBEEF);
    d.AddVigilnavByte(0x0A);
    d.AddVigilnavData(data, 3);
    EXPECT_EQ(frame(d), bytes("&G123456BEEF0A00FF0A"));
}

TEST(FrameBuilders, AFrameThatDoesNotFitIsNeverSent)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open());
    dev.EnterCommandMode();
    auto& d = *dev.device;
    const std::vector<uint8_t> page(8190, 0x55);
    d.AddPelkorCommand('x');
    d.AddPelkorData(page.data(), static_cast<uint16_t>(page.size()));
    d.AddPelkor24int(1);
    // 2 + 8190 fills the buffer exactly, so the 3-byte integer is not added.
    EXPECT_EQ(d.UtBufferPtr, 8192);
    EXPECT_FALSE(d.SendCommand());
    EXPECT_EQ(d.Error, -6);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Kunde ej skriva data till enhet"));

    // Data that does not fit is cut at the buffer's end in both languages.
    d.AddPelkorCommand('x');
    // 2 + 8189 leaves one free byte, so only 1 of the next 3 fits.
    d.AddPelkorData(page.data(), 8189);
    d.AddPelkorData(page.data(), 3);
    EXPECT_EQ(d.UtBufferPtr, 8192);
    EXPECT_TRUE(d.UtBufferOverflow);
    d.AddVigilnavCommand('G');
    // 2 + 4094 × 2 = 8190 characters, which fits; the new frame has also cleared the overflow
    // flag.
    d.AddVigilnavData(page.data(), 4094);
    EXPECT_FALSE(d.UtBufferOverflow);
    // Two more bytes need 4 characters but only 2 remain, so the cut falls after the hex digits of
    // the first 0x55.
    d.AddVigilnavData(page.data(), 2);
    EXPECT_EQ(d.UtBufferPtr, 8192);
    EXPECT_TRUE(d.UtBufferOverflow);
    EXPECT_EQ(d.UtBuffer[8190], '5');
    EXPECT_EQ(d.UtBuffer[8191], '5');

    d.AddPelkorCommand('c');
    EXPECT_TRUE(d.SendCommand()) << "a new frame starts clean";
    EXPECT_EQ(d.ReceiveData(2), 2);
    // Only 'c' reached the device; neither overflowed frame was ever sent.
    EXPECT_EQ(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.received.size(); }), 1u);
}

TEST(FrameBuilders, FramesArriveAsTheDeviceParsesThem)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open());
    dev.EnterCommandMode();
    auto& d = *dev.device;
    // A Pelkor command whose header gives the length of what follows, sent raw in pieces.
    dev.emulator.SetCommand('t', devicesim::ArgLayout::HeaderThenTail(4, [](const devicesim::CommandArgs& h) { return h.Le16(2); }),
                            [](devicesim::DeviceState&, const devicesim::CommandArgs& a) {
                                // The answer carries the size of the arguments parsed, high byte
                                // first, followed by ACK.
                                return devicesim::Answer::Ack({static_cast<uint8_t>(a.bytes.size() >> 8), static_cast<uint8_t>(a.bytes.size())});
                            });
    // Header bytes 2 and 3 read little-endian give 0x2710 = 10000 data bytes to follow.
    std::vector<uint8_t> raw{'*', 't', 0x00, 0x00, 0x10, 0x27};
    raw.resize(raw.size() + 10000, 0xA5);
    ASSERT_TRUE(d.SendBuffer(raw.data(), static_cast<uint32_t>(raw.size())));
    ASSERT_EQ(d.ReceiveData(3), 3);
    // 4 + 10000 = 10004 = 0x2714, then the ACK byte 0x06.
    EXPECT_EQ((std::vector<uint8_t>(d.InBuffer.begin(), d.InBuffer.begin() + 3)), (std::vector<uint8_t>{0x27, 0x14, 0x06}))
        << "4 header bytes and 10000 data bytes";
    // A zero-length buffer is refused.
    EXPECT_FALSE(d.SendBuffer(raw.data(), 0));
}

TEST(FrameBuilders, VigilnavFrameEndsWithCrLfAndItsHexIsDecoded)
{
    EmulatedDevice dev({.family = devicesim::Family::Vigilnav});
    ASSERT_TRUE(dev.Open());
    auto& d = *dev.device;
    dev.emulator.SetCommand('E', {}, [](devicesim::DeviceState&, const devicesim::CommandArgs&) { return devicesim::Answer::Data({0}); });
    dev.emulator.SetCommand('H', {}, [](devicesim::DeviceState&, const devicesim::CommandArgs&) { return devicesim::Answer::Data({0}); });
    EXPECT_TRUE(d.SetVigilnavAddress(0x123456));
    EXPECT_TRUE(d.SetVigilnavBlockSize(0x0400));
    // The builder still holds the last setter's frame: hex text ended by CR LF.
    EXPECT_EQ(frame(d), bytes("&H0400\r\n"));
    const auto received = dev.emulator.WithState([](devicesim::DeviceState& s) { return s.received; });
    // The emulator decodes the hex text back into bytes: address 12 34 56 and block size 04 00.
    EXPECT_EQ(received, (std::vector<std::vector<uint8_t>>{{'E', 0x12, 0x34, 0x56}, {'H', 0x04, 0x00}}));
}

TEST(FrameBuilders, VigilnavSettersFailWithTheirOwnText)
{
    struct Case {
        const char* name;
        bool dropAnswer;
        int32_t errorBefore;
    };
    // In the second case the device answers, yet the nonzero Error set before the call still makes
    // each setter fail with its own text.
    for (const Case& c : {Case{"no answer", true, 0}, Case{"earlier error left over", false, -5}}) {
        SCOPED_TRACE(c.name);
        EmulatedDevice dev({.family = devicesim::Family::Vigilnav});
        ASSERT_TRUE(dev.Open());
        auto& d = *dev.device;
        dev.emulator.SetCommand('E', {}, [](devicesim::DeviceState&, const devicesim::CommandArgs&) { return devicesim::Answer::Data({0}); });
        dev.emulator.SetCommand('H', {}, [](devicesim::DeviceState&, const devicesim::CommandArgs&) { return devicesim::Answer::Data({0}); });
        if (c.dropAnswer) {
            dev.emulator.DropAnswer(1);
            dev.emulator.DropAnswer(2);
        }
        d.Error = c.errorBefore;
        EXPECT_FALSE(d.SetVigilnavAddress(0x10000));
        EXPECT_EQ(d.Error, -4);
        EXPECT_EQ(d.ErrorString, QStringLiteral("Kan ej sätta adressen"));
        EXPECT_FALSE(d.SetVigilnavBlockSize(0x1000));
        EXPECT_EQ(d.Error, -4);
        EXPECT_EQ(d.ErrorString, QStringLiteral("Kan ej sätta flashminnets blockstorlek"));
    }
}

TEST(FrameBuilders, SendingOnAClosedPortFails)
{
    // A default object with no port opened.
    TVigilPelkor d;
    d.AddPelkorCommand('a');
    EXPECT_FALSE(d.SendCommand());
    EXPECT_EQ(d.Error, -6);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Kunde ej skriva data till enhet"));
    // Asking for the error flags after a NAK needs a send, so this call also fails with -6, but
    // under a text of its own.
    EXPECT_FALSE(d.GetPelkorAckNack(true, true, false, TVigilPelkor::NAK));
    EXPECT_EQ(d.Error, -6);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Kunde ej sända till enhet"));
}
