/*
 * Checks TVigilPelkor's line helpers on an emulated device: clearing the receive queue down to its
 * last bytes, cancellable waits, skipping to a message's start byte, and the baud helpers. The
 * Line fixture opens the device and enters command mode before each test. The tests then feed
 * bytes with SendRaw or a command before calling the helper.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns 1, 2, ..., n, wrapping past 255, so the bytes that survive a clear can be read off their
// values: of 40 bytes, the last seven are 34 to 40.
std::vector<uint8_t> countingBytes(size_t n)
{
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    return data;
}

struct Line : ::testing::Test {
    EmulatedDevice dev;
    // Bound to the device that dev owns; declared after dev because members are initialised in
    // declaration order.
    TVigilPelkor& d = *dev.device;

    void SetUp() override
    {
        ASSERT_TRUE(dev.Open());
        dev.EnterCommandMode();
    }
};

} // namespace

TEST_F(Line, ClearRxBufferKeepsTheLastSaveBytes)
{
    dev.emulator.SendRaw(countingBytes(40));
    // Forty bytes wait; the clear discards all but the last seven, so reading seven returns 34 to
    // 40 and leaves the queue empty.
    ASSERT_TRUE(d.ClearRxBuffer(7));
    ASSERT_EQ(d.ReceiveData(7), 7);
    EXPECT_EQ((std::vector<uint8_t>(d.InBuffer.begin(), d.InBuffer.begin() + 7)), (std::vector<uint8_t>{34, 35, 36, 37, 38, 39, 40}));
    EXPECT_EQ(d.Port->RxQue(), 0u);
}

TEST_F(Line, ClearRxBufferWithTooLittleWaiting)
{
    // Reset so the -4 below can only come from this call: nothing waiting gives -4, while 5
    // waiting bytes against 7 to keep gives -5.
    d.Error = 0;
    EXPECT_FALSE(d.ClearRxBuffer(7));
    EXPECT_EQ(d.Error, -4);
    dev.emulator.SendRaw(countingBytes(5));
    EXPECT_FALSE(d.ClearRxBuffer(7));
    EXPECT_EQ(d.Error, -5);
}

TEST(Attach, AStreamingPelkorStopsAtStarAAndLeavesItsAnswerLast)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open());
    auto& d = *dev.device;
    dev.emulator.WithState([](devicesim::DeviceState& s) { s.pelkorIdentity = {1, 2, 3, 4, 5, 6}; });
    // Gives the emulator time to stream normal output, which the answer must then be found behind.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    d.AddPelkorCommand('a');
    ASSERT_TRUE(d.SendCommand());
    ASSERT_TRUE(d.ClearRxBuffer(7));
    ASSERT_EQ(d.ReceiveData(7), 7);
    EXPECT_EQ((std::vector<uint8_t>(d.InBuffer.begin(), d.InBuffer.begin() + 7)), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0x06}));
    EXPECT_EQ(d.Port->Read(1), 0) << "no more normal output in command mode";
}

TEST_F(Line, WaitMsEndsEarlyWhenCancelled)
{
    d.Pause = &TVigilPelkor::Sleep;
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        d.Cancelled = true;
    });
    const auto start = Clock::now();
    d.WaitMs(5000);
    const double took = secondsSince(start);
    canceller.join();
    EXPECT_LT(took, 2.5);

    const auto again = Clock::now();
    d.WaitMs(5000);
    EXPECT_LT(secondsSince(again), 0.5) << "an already cancelled wait returns at once";
    d.Cancelled = false;
}

TEST_F(Line, CatchMessageSkipsToItsStartByte)
{
    const char* text = "xx\x05$GPGGA,1";
    dev.emulator.SendRaw(std::vector<uint8_t>(text, text + std::strlen(text)));
    uint8_t message[6] = {};
    EXPECT_TRUE(d.CatchMessage('$', 6, message, 1000));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(message), 6), "$GPGGA");

    const auto start = Clock::now();
    // Only ",1" is left after the first catch, so this one must fail within its 300 ms.
    EXPECT_FALSE(d.CatchMessage('$', 6, message, 300));
    EXPECT_LT(secondsSince(start), 2.0);

    d.Cancelled = true;
    dev.emulator.SendRaw({'$', 'a', 'b', 'c', 'd', 'e'});
    EXPECT_FALSE(d.CatchMessage('$', 6, message, 1000));
    d.Cancelled = false;
}

TEST(Baud, GoodBaudAndNearBaud)
{
    struct Case {
        uint32_t measured, nominal;
    };
    // A measured rate near a standard one maps to it (9750 to 9600, 115000 to 115200), while
    // 10500, 250000 and 0 map to none. NearBaud allows 5% either way, inclusive: that is 480
    // around 9600, so 10080 passes and 10081 does not.
    for (const Case c : {Case{9750, 9600}, Case{10500, 0}, Case{76000, 74880}, Case{300, 300}, Case{115000, 115200},
                         Case{250000, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.measured);
        EXPECT_EQ(TVigilPelkor::GoodBaud(c.measured), c.nominal);
    }
    EXPECT_TRUE(TVigilPelkor::NearBaud(9120, 9600));
    EXPECT_TRUE(TVigilPelkor::NearBaud(10080, 9600));
    EXPECT_FALSE(TVigilPelkor::NearBaud(10081, 9600));
    EXPECT_TRUE(TVigilPelkor::IsHex('f') && TVigilPelkor::IsHex('A') && TVigilPelkor::IsHex('0'));
    EXPECT_FALSE(TVigilPelkor::IsHex('G') || TVigilPelkor::IsHex('g') || TVigilPelkor::IsHex(' '));
}

TEST_F(Line, SetBaudChangesThePortSpeed)
{
    d.SetBaud(250000);
    EXPECT_EQ(d.Port->CurrentBaudrate, 250000u);
    d.SetBaud(4800);
    EXPECT_EQ(d.Port->CurrentBaudrate, 4800u);
}
