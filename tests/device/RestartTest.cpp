/*
 * Tests RestartUnit on an emulated device that leaves the bus for a planned time when told to
 * restart. RestartRig sets a 200 ms off time and points the device's Memo, and in one test its
 * Bar, at a RecordingSink. The logged lines and progress pairs are then compared with what is
 * expected. The cases are a normal Pelkor restart, no bar, a refused command, a device coming back
 * on another port, cancelling before or during a restart, and a Vigilnav that never leaves.
 */
#include "ProfiledDevice.h"
#include "RecordingSink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A device whose restart takes a moment off the bus, and a device object reporting to a log.
struct RestartRig : ProfiledDevice {
    // Sets the plan before any attach; Plan replaces it later in a test.
    explicit RestartRig(devicesim::EmulatorOptions options = {})
        : ProfiledDevice({}, std::move(options))
    {
        devicesim::RestartPlan plan;
        plan.offTime = 200ms;
        emulator.SetRestartPlan(plan);
        device->Memo = &log;
    }
    void Plan(devicesim::RestartPlan plan) { emulator.SetRestartPlan(plan); }
    // Joins the lines for failure messages.
    QString Log() const { return log.lines.join(QLatin1Char('\n')); }

    RecordingSink log;
};

QStringList Lines(std::initializer_list<const char*> texts)
{
    QStringList lines;
    for (const char* text : texts)
        lines << QString::fromUtf8(text);
    return lines;
}

} // namespace

// Restarting detaches, waits for the device to go and come back, settles and attaches again. The
// identity is read anew, so the hand-set IsLogger is false again. Progress starts at (0, 300), and
// a later pair is above 0 with the same total of 300.
TEST(RestartUnit, APelkorGoesAwayComesBackOnItsPortAndIsIdentifiedAnew)
{
    RestartRig rig;
    rig.device->Bar = &rig.log;
    ASSERT_TRUE(rig.Attach());
    rig.device->IsLogger = true; // identity must be read anew

    ASSERT_TRUE(rig.device->RestartUnit()) << qPrintable(rig.Log());

    EXPECT_EQ(rig.log.lines, Lines({"Begär omstart...", "Kopplar ned", "Nedkopplad.", "Frånkopplad", "Inkopplad", "Väntar...",
                                    "Ansluter..."}));
    EXPECT_EQ(rig.emulator.Restarts(), 1u);
    EXPECT_TRUE(rig.device->IsConnected);
    EXPECT_TRUE(rig.device->IsPelkor);
    EXPECT_FALSE(rig.device->IsLogger);
    ASSERT_FALSE(rig.log.bars.empty());
    EXPECT_EQ(rig.log.bars.front(), (std::pair<qint64, qint64>{0, 300}));
    EXPECT_TRUE(std::any_of(rig.log.bars.begin(), rig.log.bars.end(), [](const auto& bar) { return bar.first > 0 && bar.second == 300; }));
}

// With Bar null no progress pairs are recorded, but the Memo lines still come.
TEST(RestartUnit, WithoutABarNoProgressIsReported)
{
    RestartRig rig;
    ASSERT_TRUE(rig.Attach());
    rig.device->Bar = nullptr;
    ASSERT_TRUE(rig.device->RestartUnit());
    EXPECT_TRUE(rig.log.bars.empty());
    EXPECT_TRUE(rig.log.lines.contains(QStringLiteral("Inkopplad")));
}

// A refused restart command stops at once: only the first line is logged, the device stays
// connected and the emulator counts no restart.
TEST(RestartUnit, ARefusedRestartCommandEndsAtOnceWithThePortOpen)
{
    RestartRig rig;
    devicesim::RestartPlan refuse;
    refuse.refuse = true;
    rig.Plan(refuse);
    ASSERT_TRUE(rig.Attach());

    EXPECT_FALSE(rig.device->RestartUnit());

    EXPECT_EQ(rig.log.lines, Lines({"Begär omstart..."}));
    EXPECT_TRUE(rig.device->IsConnected);
    EXPECT_EQ(rig.emulator.Restarts(), 0u);
}

// Disconnecting and attaching again makes this node the remembered port. The device returning as
// ttyACM1 is therefore never taken as plugged in, yet the wait and connect lines still follow.
TEST(RestartUnit, ADeviceBackOnAnotherPortIsNotTakenForTheOneThatLeft)
{
    RestartRig rig;
    ASSERT_TRUE(rig.Attach());
    rig.device->Disconnect(); // the port of this connection becomes the one to come back on
    ASSERT_TRUE(rig.Attach());
    devicesim::RestartPlan elsewhere;
    elsewhere.offTime = 200ms;
    elsewhere.returnAs = QStringLiteral("ttyACM1");
    rig.Plan(elsewhere);

    rig.device->RestartUnit();

    EXPECT_TRUE(rig.log.lines.contains(QStringLiteral("Frånkopplad")));
    EXPECT_FALSE(rig.log.lines.contains(QStringLiteral("Inkopplad"))) << "the watch runs out";
    EXPECT_TRUE(rig.log.lines.contains(QStringLiteral("Väntar..."))) << "it was seen to go, so it settles";
    EXPECT_EQ(rig.log.lines.last(), QStringLiteral("Ansluter..."));
}

// Once the restart command has gone the device is on its way down: a cancellation then does not
// leave it unwatched and unattached, the restart is followed to its end. Before it, nothing starts.
TEST(RestartUnit, ACancellationStopsARestartNotBegunButNotOneUnderWay)
{
    RestartRig rig;
    ASSERT_TRUE(rig.Attach());
    std::atomic<bool> done{false};
    // Waits until the emulator is unplugged, which only happens after the restart command has
    // gone, then sets Cancelled. done lets the thread end if that never happens.
    std::thread closer([&] {
        while (rig.emulator.Plugged() && !done)
            std::this_thread::sleep_for(10ms);
        rig.device->Cancelled = true;
    });

    const bool restarted = rig.device->RestartUnit();
    done = true;
    closer.join();

    EXPECT_TRUE(restarted) << qPrintable(rig.Log());
    EXPECT_TRUE(rig.log.lines.contains(QStringLiteral("Inkopplad")));
    EXPECT_EQ(rig.log.lines.last(), QStringLiteral("Ansluter..."));
    EXPECT_TRUE(rig.device->IsConnected);

    // Cancelled is still set, so this restart logs nothing and the emulator's restart count stays
    // at 1.
    rig.log.lines.clear();
    EXPECT_FALSE(rig.device->RestartUnit());
    EXPECT_TRUE(rig.log.lines.isEmpty());
    EXPECT_EQ(rig.emulator.Restarts(), 1u);
}

// A Vigilnav without a staged image stays on the bus, so there are no unplugged, plugged or
// waiting lines and no restart is counted. RestartUnit still returns true and reconnects.
TEST(RestartUnit, AVigilnavThatNeverLeavesIsConnectedAgainWithoutSettling)
{
    // Without a staged image a Vigilnav takes the command as leaving command mode and stays.
    RestartRig rig(VigilnavOn(AdapterKind::Maker));
    ASSERT_TRUE(rig.Attach(false));

    EXPECT_TRUE(rig.device->RestartUnit()) << qPrintable(rig.Log());

    EXPECT_EQ(rig.log.lines, Lines({"Begär omstart...", "Kopplar ned", "Nedkopplad.", "Ansluter..."}));
    EXPECT_TRUE(rig.device->IsVigilnav);
    EXPECT_EQ(rig.emulator.Restarts(), 0u);
}
