#include "EmulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Every receiving operation must end within its own time budget however the device misbehaves;
// the bound allows a generous margin over the budget.
void expectBounded(const char* name, double budgetSeconds, const std::function<void()>& operation)
{
    SCOPED_TRACE(name);
    const auto start = Clock::now();
    operation();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), budgetSeconds + 1.5);
}

void exerciseReceivers(TVigilPelkor& d)
{
    uint8_t message[16];
    expectBounded("ReceiveData", 1.2, [&] { d.ReceiveData(100); });
    expectBounded("GetVigilnavAnswer", 1.2, [&] { d.GetVigilnavAnswer(50); });
    expectBounded("GetPelkorAckNack", 2.0, [&] { d.GetPelkorAckNack(true, true, true, 0); });
    expectBounded("ClearPelkorNack", 2.0, [&] { d.ClearPelkorNack(); });
    expectBounded("ClearRxBuffer", 1.0 + 8192 * 0.002 + 1.0, [&] { d.ClearRxBuffer(7); });
    expectBounded("CatchMessage", 1.0, [&] { d.CatchMessage('$', 16, message, 1000); });
}

} // namespace

TEST(Robustness, AFloodingDeviceNeverHangsARead)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open());
    dev.emulator.Flood(true);
    exerciseReceivers(*dev.device);
    dev.emulator.Flood(false);
    EXPECT_TRUE(dev.device->Port->PortOpen);
}

TEST(Robustness, GarbageAnswersNeverHangARead)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open());
    dev.EnterCommandMode();
    auto& d = *dev.device;
    dev.emulator.SetCommand('a', {}, [](devicesim::DeviceState&, const devicesim::CommandArgs&) {
        return devicesim::Answer::Data({'*', 0xFF, 0x00, 'G', '\r', '\n', 0x15, 0x15, 0x06, 0x2A});
    });
    d.AddPelkorCommand('a');
    ASSERT_TRUE(d.SendCommand());
    exerciseReceivers(d);
    d.AddPelkorCommand('a');
    ASSERT_TRUE(d.SendCommand());
    EXPECT_EQ(d.GetVigilnavAnswer(5), -1);
    EXPECT_EQ(d.Error, -9);
}

// A device that has talked for a while, with nobody listening, has produced far more than the
// line holds; the attach must still find its answer among (or behind) that output.
TEST(Robustness, AttachesAfterTheDeviceChatteredWithNobodyListening)
{
    devicesim::EmulatorOptions chatty;
    chatty.normalLineInterval = std::chrono::milliseconds(1);
    EmulatedDevice dev(chatty);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // some 25 KiB of normal output
        ASSERT_TRUE(dev.device->Connect(true, false, false, true)) << dev.device->PelkorAttachError;
        ASSERT_TRUE(dev.device->Disconnect());
    }
}

// More output than the line holds, with the answer at its end: the count of waiting bytes stops
// moving while the line is full, and what it shows then is not the end of what the device sent.
TEST(Robustness, TheAnswerBehindAFullLineIsFound)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open());
    dev.EnterCommandMode();
    const std::vector<uint8_t> answer{'A', 'N', 'S', 'W', 'E', 'R', '!', 0x06};
    std::vector<uint8_t> burst(20000 + answer.size(), 'x');
    std::copy(answer.begin(), answer.end(), burst.end() - std::ptrdiff_t(answer.size()));
    dev.emulator.SendRaw(burst);
    TVigilPelkor& d = *dev.device;
    ASSERT_TRUE(d.ClearRxBuffer(int32_t(answer.size())));
    ASSERT_EQ(d.ReceiveData(uint32_t(answer.size())), int32_t(answer.size()));
    EXPECT_EQ(std::vector<uint8_t>(d.InBuffer.begin(), d.InBuffer.begin() + answer.size()), answer);
}
