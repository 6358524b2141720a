/*
 * Checks the emulator's model of how long an answer is held behind the adapter. The first test
 * takes one answer size and latency-timer setting at a time. The second checks that the link model
 * adds the hold to paced answers, reading the timer file afresh each time.
 */
#include "AdapterLatency.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "serial/LowLatency.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

using namespace std::chrono_literals;

namespace {

// A failed open ends only this helper, since gtest assertions return from the function they are
// in; the test goes on.
void setTimer(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

TEST(AdapterLatency, OnlyAPartPacketBehindFtdiWaitsForTheTimer)
{
    devicesim::DeviceEmulator ftdi({.family = devicesim::Family::Vigilnav, .adapter = AdapterKind::Ftdi});
    devicesim::DeviceEmulator maker({.family = devicesim::Family::Vigilnav, .adapter = AdapterKind::Maker});
    // Every case writes or removes this one file before measuring, so none depends on what an
    // earlier case left; the maker case shares it and still expects no hold.
    const QString timer = ftdi.LatencyTimerPath();
    struct Case {
        const char* title;
        devicesim::DeviceEmulator* device;
        const char* timerText; // nullptr: the attribute is missing
        size_t answerWire;
        std::chrono::microseconds hold;
    };
    // A 62-byte answer leaves at once while 4 and 2052 bytes wait the full timer; text that is not
    // a number falls back to 16 ms, like a missing file.
    const Case cases[] = {
        {"one status byte, default timer", &ftdi, "16\n", 4, 16ms},
        {"one status byte, lowered timer", &ftdi, "1\n", 4, 1ms},
        {"timer of 5 ms", &ftdi, "5", 4, 5ms},
        {"exactly one full packet leaves at once", &ftdi, "16\n", 62, 0ms},
        {"a read block ends in a part packet", &ftdi, "16\n", 2052, 16ms},
        {"unreadable attribute: the chip's default", &ftdi, "many\n", 4, 16ms},
        {"missing attribute: the chip's default", &ftdi, nullptr, 4, 16ms},
        {"the maker's interface holds nothing", &maker, "16\n", 4, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.timerText != nullptr)
            setTimer(timer, c.timerText);
        else
            QFile::remove(timer);
        const auto hold = c.device->WithState([&](devicesim::DeviceState& s) { return devicesim::AnswerHold(s, c.answerWire); });
        EXPECT_EQ(hold.count(), c.hold.count());
    }
}

// The link model adds the hold to every paced answer, reading the attribute as it goes.
TEST(AdapterLatency, TheLinkModelCountsTheTimerAtEveryAnswer)
{
    EmulatedDevice dev({.family = devicesim::Family::Vigilnav, .adapter = AdapterKind::Ftdi});
    dev.emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).link = devicesim::LinkModel::FtdiAdapter(); });
    ASSERT_TRUE(dev.Open());
    dev.EnterCommandMode();
    TVigilPelkor& d = *dev.device;
    d.IsVigilnav = true;
    auto modelledExchange = [&](const QByteArray& timerText) {
        setTimer(dev.emulator.LatencyTimerPath(), timerText);
        dev.emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).link.modelled = {}; });
        EXPECT_TRUE(d.SetVigilnavAddress(0x000100)) << qPrintable(d.ErrorString);
        return dev.emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Flash(s).link.modelled; });
    };
    const auto slow = modelledExchange("16\n");
    const auto fast = modelledExchange("1\n");
    // The modelled time is reset before each exchange, so a 16 ms and then a 1 ms timer differ by
    // 16000 - 1000 = 15000 microseconds.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(slow - fast).count(), 15000);
}
