/*
 * Tests for lowering the serial adapter's latency. RequestLowLatency falls back to writing the
 * latency_timer attribute when the driver flag is refused. DecideLowLatency turns the flag result,
 * the timer reading and a write attempt into an outcome. Attaching an emulated device checks the
 * whole path: the timer is lowered silently on the adapter kind that has one, the maker's
 * interface is left alone, and a refused setting logs the advice once while flash reads still
 * work.
 */
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "QtPrinters.h"
#include "RecordingSink.h"
#include "serial/LowLatency.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A file that cannot be opened reads as "<missing>", so an absent attribute can be compared like
// any other text.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An emulated Vigilnav behind the given adapter and a device object reporting into a log.
struct AttachedVigilnav {
    // An empty profile is applied to the emulator. The device's reports go into log, so tests can
    // look for the advice line.
    explicit AttachedVigilnav(AdapterKind adapter)
        : dev(devicesim::EmulatorOptions{.family = devicesim::Family::Vigilnav, .adapter = adapter})
    {
        devicesim::ApplyProfile(dev.emulator, {});
        dev.device->SetReporting(&log);
    }
    bool Attach() { return dev.device->Connect(false, true, true, true); }

    EmulatedDevice dev;
    RecordingSink log;
};

} // namespace

// Without a serial driver to take the low-latency flag (fd -1 stands for one that refuses it),
// the attribute decides.
TEST(LowLatency, FallsBackToTheLatencyTimerAttribute)
{
    struct Case {
        const char* title;
        const char* before; // nullptr: the attribute does not exist
        LowLatencyOutcome outcome;
        const char* after;
    };
    // Text that cannot be read as a number is overwritten, not kept. A missing attribute is never
    // created.
    const Case cases[] = {
        {"default timer lowered", "16\n", LowLatencyOutcome::TimerSet, "1\n"},
        {"unreadable text overwritten", "fast\n", LowLatencyOutcome::TimerSet, "1\n"},
        {"already at 1 ms (udev rule)", "1\n", LowLatencyOutcome::AlreadyLow, "1\n"},
        {"no attribute: none is made up", nullptr, LowLatencyOutcome::Refused, "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("latency_timer"));
        if (c.before != nullptr) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before);
        }
        // Descriptor -1 makes the driver flag fail, so only the attribute file decides the
        // outcome.
        EXPECT_EQ(RequestLowLatency(-1, path), c.outcome);
        EXPECT_EQ(fileText(path), QByteArray(c.after));
    }
}

// A driver that takes the flag is believed only where the timer cannot show otherwise.
TEST(LowLatency, TheDriverFlagIsCheckedAgainstTheTimer)
{
    struct Case {
        const char* title;
        bool driverTookFlag;
        std::optional<int> timer;
        bool writable;
        LowLatencyOutcome outcome;
        bool written;
    };
    // The flag is believed when the timer reads 1 or cannot be read. A timer still at 16 forces a
    // write, which ends in TimerSet, or in Refused when the write fails. A timer at 0 is already
    // low, so nothing is written. The lambda records whether a write was tried and returns whether
    // it succeeded.
    const Case cases[] = {
        {"flag taken, timer down to 1", true, 1, true, LowLatencyOutcome::DriverFlag, false},
        {"flag taken, no timer to check", true, std::nullopt, true, LowLatencyOutcome::DriverFlag, false},
        {"flag taken but timer still 16", true, 16, true, LowLatencyOutcome::TimerSet, true},
        {"flag taken, timer 16 and read-only", true, 16, false, LowLatencyOutcome::Refused, true},
        {"flag refused, timer 0", false, 0, false, LowLatencyOutcome::AlreadyLow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        bool written = false;
        EXPECT_EQ(DecideLowLatency(c.driverTookFlag, c.timer, [&] { written = true; return c.writable; }), c.outcome);
        EXPECT_EQ(written, c.written);
    }
}

TEST(LowLatency, TheProgramLowersAnEmulatedFtdiTimerAndSaysNothing)
{
    AttachedVigilnav v(AdapterKind::Ftdi);
    const QString timer = v.dev.emulator.LatencyTimerPath();
    // A freshly plugged emulated adapter starts with its timer at 16.
    EXPECT_EQ(ReadLatencyTimer(timer), std::optional<int>(16)) << "a freshly plugged adapter";

    ASSERT_TRUE(v.Attach()) << qPrintable(v.log.lines.join(QLatin1Char('\n')));
    // The pseudo-terminal refuses the driver flag, so the timer attribute is written instead, and
    // no advice is logged.
    EXPECT_EQ(v.dev.device->Port->LowLatency, LowLatencyOutcome::TimerSet) << "a pseudo-terminal refuses the driver flag";
    EXPECT_EQ(ReadLatencyTimer(timer), std::optional<int>(1));
    EXPECT_FALSE(v.log.lines.contains(LowLatencyAdvice()));
    // The port is released before the emulator unplugs.
    v.dev.device->Disconnect();

    // A replugged adapter starts at 16 ms again, and the next attach lowers it again.
    v.dev.emulator.Unplug();
    v.dev.emulator.Replug();
    EXPECT_EQ(ReadLatencyTimer(timer), std::optional<int>(16));
    ASSERT_TRUE(v.Attach());
    EXPECT_EQ(ReadLatencyTimer(timer), std::optional<int>(1));
}

TEST(LowLatency, TheMakersInterfaceIsLeftAlone)
{
    AttachedVigilnav v(AdapterKind::Maker);
    ASSERT_TRUE(v.Attach()) << qPrintable(v.log.lines.join(QLatin1Char('\n')));
    // This adapter kind is never asked for low latency, and the emulator provides no timer
    // attribute for it.
    EXPECT_EQ(v.dev.device->Port->LowLatency, LowLatencyOutcome::NotRequested);
    EXPECT_FALSE(v.log.lines.contains(LowLatencyAdvice()));
    EXPECT_FALSE(QFile::exists(v.dev.emulator.LatencyTimerPath()));
}

TEST(LowLatency, ARefusedSettingIsAdvisedOnceAndTheWorkGoesOn)
{
    AttachedVigilnav v(AdapterKind::Ftdi);
    // With no attribute to write and the flag refused, the outcome can only be Refused.
    ASSERT_TRUE(QFile::remove(v.dev.emulator.LatencyTimerPath())); // a driver without the attribute
    TVigilPelkor& d = *v.dev.device;

    ASSERT_TRUE(v.Attach()) << qPrintable(v.log.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(d.Port->LowLatency, LowLatencyOutcome::Refused);
    uint8_t header[16];
    // A refused setting does not stop the work: reading 16 bytes from flash address 0 still
    // succeeds.
    EXPECT_TRUE(d.ReadFlash(0, sizeof header, header)) << qPrintable(d.ErrorString);
    d.Disconnect();
    ASSERT_TRUE(v.Attach());
    d.Disconnect();

    // Across two attaches the advice appears exactly once.
    EXPECT_EQ(v.log.lines.count(LowLatencyAdvice()), 1) << qPrintable(v.log.lines.join(QLatin1Char('\n')));
    // The advice contains the udev attribute setting that lowers the timer to 1.
    EXPECT_TRUE(LowLatencyAdvice().contains(QStringLiteral("ATTR{latency_timer}=\"1\"")));
}
