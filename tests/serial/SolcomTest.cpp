/*
 * Tests for TSolcom on an emulated device that has been put in command mode, so the line stays
 * quiet unless a test sends bytes. They check the state after opening: buffer sizes, the default
 * timeouts, and how a second open or close behaves. Also covered are open failure codes, speeds
 * inside and outside the standard table, refused modem lines on a pseudo-terminal, read budgets
 * and interval timeouts, the 8192-byte limits with cached bytes counted as waiting, write limits,
 * and an unplug during a read.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"
#include "serial/Solcom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A port opened on an emulated Pelkor that is quiet (in command mode).
struct QuietLine : ::testing::Test {
    // dev is declared first so that it exists when port binds to its Port below.
    EmulatedDevice dev;
    TSolcom& port = *dev.device->Port;

    void SetUp() override
    {
        ASSERT_TRUE(dev.Open(9600));
        // In command mode the emulator sends nothing unasked, so reads see only the bytes a test
        // sends.
        dev.EnterCommandMode();
    }
};

} // namespace

TEST_F(QuietLine, OpenConfiguresBuffersAndDefaultTimeouts)
{
    EXPECT_TRUE(port.PortOpen);
    EXPECT_EQ(port.AttachError, 0);
    EXPECT_EQ(port.Portname, dev.emulator.NodePath());
    EXPECT_EQ(port.RX_Buffer_size, 8192u);
    EXPECT_EQ(port.TX_Buffer_size, 8192u);
    EXPECT_EQ(port.RxCache.size(), 8192u);
    EXPECT_EQ(port.CurrentBaudrate, 9600u);
    // The read budget is 2 ms per byte plus 1000 ms. For Read(1) that is 1002 ms, which the
    // silent-line test below relies on.
    EXPECT_EQ(port.timeouts.ReadIntervalTimeout, 0u);
    EXPECT_EQ(port.timeouts.ReadTotalTimeoutMultiplier, 2u);
    EXPECT_EQ(port.timeouts.ReadTotalTimeoutConstant, 1000u);
    EXPECT_EQ(port.timeouts.WriteTotalTimeoutMultiplier, 2u);
    EXPECT_EQ(port.timeouts.WriteTotalTimeoutConstant, 1000u);
    // Opening a port that is already open returns true without a new search and keeps 9600.
    EXPECT_TRUE(port.OpenPort(300)) << "an open port is not searched again";
    EXPECT_EQ(port.CurrentBaudrate, 9600u);

    EXPECT_TRUE(port.ClosePort());
    // Only the first close succeeds. The second finds no open handle.
    EXPECT_FALSE(port.ClosePort());
    EXPECT_EQ(port.handle, -1);
    EXPECT_EQ(port.RX_Buffer_size, 0u);
    EXPECT_EQ(port.RX_Buffer.capacity() + port.TX_Buffer.capacity() + port.RxCache.capacity(), 0u)
        << "a closed port gives its buffers back";
    // On a closed port, reads return 0, writes fail and the receive queue is empty.
    EXPECT_EQ(port.Read(1), 0);
    EXPECT_FALSE(port.Write(1));
    EXPECT_EQ(port.RxQue(), 0u);
}

TEST(SolcomOpen, ReportsWhyOpeningFailed)
{
    TSolcom port(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
    // Code -1 means no adapter was found. Code -2 means a named node could not be opened. An empty
    // name also fails.
    EXPECT_FALSE(port.OpenPort(9600));
    EXPECT_EQ(port.AttachError, -1);
    EXPECT_FALSE(port.DirectOpen(QStringLiteral("/nonexistent/ttyACM0"), 9600));
    EXPECT_EQ(port.AttachError, -2);
    EXPECT_FALSE(port.DirectOpen(QString(), 9600));
    EXPECT_FALSE(port.PortOpen);
}

TEST_F(QuietLine, SpeedsInsideAndOutsideTheStandardTable)
{
    // 250000 and 74880 lie outside the standard table. Each speed is followed by a standard one,
    // so the switch back is checked as well.
    for (const uint32_t baud : {4800u, 250000u, 9600u, 74880u, 300u}) {
        SCOPED_TRACE(baud);
        EXPECT_TRUE(port.Baudrate(baud));
        EXPECT_EQ(port.CurrentBaudrate, baud);
    }
}

TEST_F(QuietLine, ModemLinesAPseudoTerminalRefusesChangeNothingElse)
{
    // The three bytes are waiting before the modem-line calls. A refused call must neither close
    // the port nor drop them.
    dev.emulator.SendRaw({1, 2, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(port.DTR(false));
    EXPECT_FALSE(port.RTS(true));
    EXPECT_TRUE(port.PortOpen);
    EXPECT_EQ(port.CurrentBaudrate, 9600u);
    EXPECT_EQ(port.RxQue(), 3u);
    EXPECT_TRUE(port.FlushWriteBuffer());
}

TEST_F(QuietLine, OneByteReadOnASilentLineGivesUpAfterItsBudget)
{
    const auto start = Clock::now();
    // Nothing arrives, so the read runs for its 1002 ms budget and the port stays open.
    EXPECT_EQ(port.Read(1), 0);
    const double took = secondsSince(start);
    EXPECT_GT(took, 0.9);
    EXPECT_LT(took, 3.0);
    EXPECT_TRUE(port.PortOpen);
}

TEST_F(QuietLine, ReadsAtMost8192AndCountsCachedBytesAsWaiting)
{
    // The i * 7 pattern makes each offset recognisable in the comparisons.
    std::vector<uint8_t> data(9000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    dev.emulator.SendRaw(data);
    // A read is capped at 8192 bytes, which leaves 9000 - 8192 = 808 bytes queued or cached.
    ASSERT_EQ(port.Read(9000), 8192);
    EXPECT_TRUE(std::equal(port.RX_Buffer.begin(), port.RX_Buffer.end(), data.begin()));
    // The rest of the burst may still be on its way through the pseudo-terminal.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Waits up to 5 s for all 808 bytes to be counted, whether they sit in the cache or in the
    // system queue.
    while (port.RxQue() < 808u && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(port.RxQue(), 808u);
    // ReadAvailable hands out what the cache holds before it asks the system again, so how much
    // it returns depends on how the burst was split across system reads.
    const int32_t taken = port.ReadAvailable(100, 0);
    ASSERT_GE(taken, 1);
    ASSERT_LE(taken, 100);
    EXPECT_EQ(port.RX_Buffer[0], data[8192]);
    EXPECT_EQ(port.RxQue(), 808u - static_cast<uint32_t>(taken));
    port.ClearBuffers();
    EXPECT_EQ(port.RxQue(), 0u);
}

TEST_F(QuietLine, IntervalTimeoutEndsAPartialReadEarly)
{
    // Sets a 100 ms interval timeout. Read(10) would have a budget of 10 × 2 + 5000 ms, but the
    // pause after the three bytes ends it well before that.
    port.SetTimeouts(100, 2, 5000, 2, 1000);
    dev.emulator.SendRaw({1, 2, 3});
    const auto start = Clock::now();
    EXPECT_EQ(port.Read(10), 3);
    EXPECT_LT(secondsSince(start), 3.0);
}

TEST_F(QuietLine, WriteOfNothingAndOfTooMuch)
{
    // Writing zero bytes counts as success.
    EXPECT_TRUE(port.Write(0));
    port.TX_Buffer.assign(8192, 'x');
    port.TX_Buffer[0] = '*';
    port.TX_Buffer[1] = 'a';
    // 8193 bytes exceed the 8192-byte buffer, so the whole write is refused and nothing reaches
    // the emulator.
    EXPECT_FALSE(port.Write(8193));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.received.size(); }), 0u)
        << "nothing was sent";
    EXPECT_TRUE(port.Write(2));
    // The emulator answers the two-byte frame starting with '*' with seven bytes.
    EXPECT_EQ(port.Read(7), 7) << "the device answered the one frame that was sent";
}

TEST_F(QuietLine, UnplugDuringAReadReturnsWhatCameAndClosesThePort)
{
    // A 10 s constant makes sure that only the unplug, not the budget, can end this read early.
    port.SetTimeouts(0, 2, 10000, 2, 1000);
    dev.emulator.SendRaw({0x41, 0x42, 0x43});
    std::thread unplug([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        dev.emulator.Unplug();
    });
    const auto start = Clock::now();
    const int32_t got = port.Read(100);
    const double took = secondsSince(start);
    unplug.join();
    EXPECT_EQ(got, 3);
    EXPECT_LT(took, 5.0) << "the read ended with the line, not with its budget";
    EXPECT_FALSE(port.PortOpen);
    EXPECT_EQ(port.handle, -1);

    const auto writeStart = Clock::now();
    // The port is already closed after the unplug, so the write fails at once instead of waiting
    // out its timeout.
    EXPECT_FALSE(port.Write(1));
    EXPECT_LT(secondsSince(writeStart), 0.5);
    EXPECT_FALSE(port.ClosePort());
    // A close caused by an unplug keeps the buffers, unlike ClosePort, which gives them back.
    EXPECT_EQ(port.TX_Buffer_size, 8192u) << "the buffers stay until the next open";

    dev.emulator.Replug();
    // After a replug the same object opens again.
    EXPECT_TRUE(port.OpenPort(9600));
}
