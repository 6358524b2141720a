/*
 * Tests how the device object finds, bans, connects to and lets go of an emulated port. The cases
 * are repeated connects, the same-port rule of IsAttached, FTDI adapters with nothing behind them,
 * unplugging, line noise and destroying the object. The noise and unplug tests run Attach on a
 * thread of its own, bounded by wait_for, so a hang fails the test instead of blocking it.
 */
#include "ProfiledDevice.h"
#include "QtPrinters.h"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using devicesim::DeviceProfile;

// A second Attach while connected returns true, sends no command and reads no identity, so the
// hand-made change to IsCam survives.
TEST(Connect, WhileConnectedChangesNothing)
{
    DeviceProfile profile;
    profile.softwareConfig = 0x02;
    ProfiledDevice dev(profile);
    ASSERT_TRUE(dev.Attach());
    const size_t commands = dev.Received().size();
    dev.device->IsCam = false; // a change the second call must not undo
    EXPECT_TRUE(dev.Attach());
    EXPECT_FALSE(dev.device->IsCam);
    EXPECT_TRUE(dev.device->IsConnected);
    EXPECT_EQ(dev.Received().size(), commands);
}

// With samePort true, a LastPortname that differs from the emulator node means nothing is
// attached. An empty LastPortname, or samePort false, accepts the node. AttachedPort is filled
// exactly when true is returned.
TEST(IsAttached, SamePortRule)
{
    struct Case {
        const char* lastPort; // "node": the emulator's own path
        bool samePort;
        bool attached;
    };
    const Case cases[] = {
        {"", true, true}, {"node", true, true}, {"/dev/ttyACM7", true, false}, {"/dev/ttyACM7", false, true},
    };
    ProfiledDevice dev;
    for (const Case& c : cases) {
        dev.device->LastPortname = QString::fromLatin1(c.lastPort) == QStringLiteral("node") ? dev.emulator.NodePath()
                                                                                              : QString::fromLatin1(c.lastPort);
        // Cleared for each row, so the check below sees only this call's effect.
        dev.device->AttachedPort.clear();
        EXPECT_EQ(dev.device->IsAttached(c.samePort), c.attached) << c.lastPort << " " << c.samePort;
        EXPECT_EQ(dev.device->AttachedPort.isEmpty(), !c.attached);
    }
    EXPECT_FALSE(dev.device->Port->PortOpen); // the test never opens the port
}

// The FTDI port is seen at first. Attach then fails and bans the node, after which IsAttached is
// false while AttachedPort still names it. Unplugging empties the ban list, and after replugging
// the port counts again.
TEST(IsAttached, FtdiAdapterWithoutDeviceIsBannedUntilUnplugged)
{
    // A Pelkor is never probed behind FTDI; the old-Vigilnav search finds nothing there.
    for (const bool lookForOld : {true, false}) {
        SCOPED_TRACE(lookForOld);
        devicesim::EmulatorOptions options;
        options.adapter = AdapterKind::Ftdi;
        ProfiledDevice dev({}, options);
        EXPECT_TRUE(dev.device->IsAttached(false));
        EXPECT_FALSE(dev.Attach(lookForOld));
        EXPECT_TRUE(dev.Detached());
        EXPECT_EQ(dev.device->BannedList, QStringList{dev.emulator.NodePath()});
        EXPECT_FALSE(dev.device->IsAttached(false));
        EXPECT_EQ(dev.device->AttachedPort, dev.emulator.NodePath());

        dev.emulator.Unplug();
        EXPECT_FALSE(dev.device->IsAttached(false));
        EXPECT_TRUE(dev.device->BannedList.isEmpty());
        dev.emulator.Replug();
        EXPECT_TRUE(dev.device->IsAttached(false));
    }
}

// An unplugged adapter fails at the general stage with -1. Connect(true, false, false, true) does
// not accept a Vigilnav, so Error is -4 while VigilnavAttachError stays 0.
TEST(Connect, NoAdapterOrUnwantedFamily)
{
    ProfiledDevice gone;
    gone.emulator.Unplug();
    EXPECT_FALSE(gone.Attach());
    EXPECT_EQ(gone.device->Error, -1);
    EXPECT_EQ(gone.device->GeneralAttachError, -1);
    EXPECT_TRUE(gone.Detached());

    // The PIN change looks for a Pelkor only.
    ProfiledDevice vigilnav({}, VigilnavOn(AdapterKind::Maker));
    EXPECT_FALSE(vigilnav.device->Connect(true, false, false, true));
    EXPECT_EQ(vigilnav.device->Error, -4);
    EXPECT_EQ(vigilnav.device->VigilnavAttachError, 0);
    EXPECT_TRUE(vigilnav.Detached());
}

// Flood keeps the FTDI line full of noise. Attach must still give up within 60 seconds and leave
// the port closed.
TEST(Connect, NoisyFtdiLineEndsTheSearch)
{
    ProfiledDevice dev({}, VigilnavOn(AdapterKind::Ftdi));
    dev.emulator.Flood(true);
    auto attach = std::async(std::launch::async, [&] { return dev.Attach(); });
    ASSERT_EQ(attach.wait_for(60s), std::future_status::ready);
    EXPECT_FALSE(attach.get());
    EXPECT_NE(dev.device->VigilnavAttachError, 0); // where the noise stopped it is chance
    EXPECT_TRUE(dev.Detached());
}

// Destroying the object while it is attached sends 'b' as the last command and leaves the emulator
// out of command mode.
TEST(Lifetime, ReleasingTheDeviceObjectDetaches)
{
    ProfiledDevice dev;
    ASSERT_TRUE(dev.Attach());
    dev.device.reset();
    EXPECT_EQ(dev.Received().back(), std::vector<uint8_t>{'b'});
    EXPECT_FALSE(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.commandMode; }));
}

// One unplug moment. options and profile choose the attach path, and after is how long the test
// waits before pulling the device.
struct UnplugCase {
    const char* title;
    devicesim::EmulatorOptions options;
    DeviceProfile profile;
    std::chrono::milliseconds after;
};

void PrintTo(const UnplugCase& c, std::ostream* os)
{
    *os << c.title;
}

class UnplugDuringAttach : public testing::TestWithParam<UnplugCase> {};

// Unplugs while Attach runs on another thread. Whatever stage it was at, Attach must return false
// within 30 seconds and leave the port closed and Portname empty.
TEST_P(UnplugDuringAttach, EndsDetachedWithThePortClosed)
{
    const UnplugCase& c = GetParam();
    ProfiledDevice dev(c.profile, c.options);
    auto attach = std::async(std::launch::async, [&] { return dev.Attach(); });
    std::this_thread::sleep_for(c.after);
    dev.emulator.Unplug();
    // Generous: the longest attach path is a few seconds of probing.
    ASSERT_EQ(attach.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(attach.get());
    EXPECT_TRUE(dev.Detached());
    EXPECT_TRUE(dev.device->Portname.isEmpty());
    // The attach ran on a thread of its own; this one goes on with the device.
    dev.device->Holder.TakeOver();
    EXPECT_FALSE(dev.device->IsAttached(false));
}

// Delays the answers by 400 ms, so the unplugs at 800 and 1200 ms fall while the device is still
// being read.
DeviceProfile slowProfile()
{
    DeviceProfile profile;
    profile.answerDelay = 400ms;
    return profile;
}

// Makes the FTDI device answer at 4800, so the unplug at 500 ms falls during the probing.
DeviceProfile answersAt4800()
{
    DeviceProfile profile;
    profile.ftdiBaud = 4800;
    return profile;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UnplugDuringAttach,
    testing::Values(UnplugCase{"pelkor_settling", {}, {}, 200ms},
                    UnplugCase{"pelkor_slow_eeprom_read", {}, slowProfile(), 800ms},
                    UnplugCase{"ftdi_probing", VigilnavOn(AdapterKind::Ftdi), answersAt4800(), 500ms},
                    UnplugCase{"model3_identity", VigilnavOn(AdapterKind::Maker), slowProfile(), 1200ms}),
    [](const testing::TestParamInfo<UnplugCase>& p) { return std::string(p.param.title); });

} // namespace
