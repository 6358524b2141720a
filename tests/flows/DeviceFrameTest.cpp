/*
 * Tests WithAttachedDevice, which searches for a device, runs a work function while the device is
 * attached in command mode, and detaches it afterwards however the work ended. A table covers an
 * absent device and work that succeeds, fails, throws or is cancelled. Each case checks the
 * result, the logged lines, that the work saw a connected device in command mode, and that the
 * port is closed and command mode is left afterwards.
 */
#include "flows/DeviceFrame.h"

#include "EmulatorFixture.h"
#include "RecordingSink.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString Searching = QStringLiteral("Söker efter enhet...");
const QString NotFound = QStringLiteral("Kan ej hitta enheten...");

// These are the four ways a case's work function can end.
enum class WorkEnds { Succeeds, Fails, Throws, IsCancelled };

struct FrameCase {
    const char* title;
    bool plugged;
    WorkEnds ends;
    bool result;
    QStringList lines;
};

// Reads the emulator's own flag, so command mode is checked on the device side rather than from
// the program's view.
bool InCommandMode(EmulatedDevice& dev)
{
    return dev.emulator.WithState([](devicesim::DeviceState& s) { return s.commandMode; });
}

} // namespace

TEST(DeviceFrame, AttachesRunsTheWorkAndAlwaysDetaches)
{
    const FrameCase cases[] = {
        {"no device: the two lines, no work", false, WorkEnds::Succeeds, false, {Searching, NotFound}},
        {"work succeeds", true, WorkEnds::Succeeds, true, {Searching, QStringLiteral("arbete")}},
        {"work fails", true, WorkEnds::Fails, false, {Searching, QStringLiteral("arbete")}},
        {"work throws", true, WorkEnds::Throws, false, {Searching, QStringLiteral("arbete")}},
        {"work is cancelled: after the detach, what was put back and where the owner's data are",
         true,
         WorkEnds::IsCancelled,
         false,
         {Searching, QStringLiteral("arbete"), QStringLiteral("Operationen avbruten av användaren"),
          QStringLiteral("återställt"), QStringLiteral("kopia i fil")}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.title);
        EmulatedDevice dev;
        if (!c.plugged)
            dev.emulator.Unplug();
        RecordingSink log;
        TVigilPelkor& ab = *dev.device;
        ab.SetReporting(&log);
        bool attachedDuringWork = false;
        // Records whether the device was connected and in command mode at the moment the work ran.
        const auto work = [&] {
            log.Log(QStringLiteral("arbete"));
            attachedDuringWork = ab.IsConnected && InCommandMode(dev);
            switch (c.ends) {
            case WorkEnds::Succeeds:
                return true;
            case WorkEnds::Fails:
                return false;
            case WorkEnds::Throws:
                throw std::runtime_error("fel i arbetet");
            case WorkEnds::IsCancelled:
                // A cancelled work leaves notes. After the detach the frame logs the cancel line,
                // then the Done note, then the OwnerFiles note.
                ab.Notes.OwnerFiles << QStringLiteral("kopia i fil");
                ab.Notes.Done << QStringLiteral("återställt");
                ab.Cancelled = true;
                return false;
            }
            return false;
        };
        bool result = false;
        // The exception must pass through the frame unchanged, while the checks below still find
        // the device detached.
        if (c.ends == WorkEnds::Throws) {
            EXPECT_THROW(WithAttachedDevice(ab, log, DeviceFamilies{}, work), std::runtime_error);
        } else {
            result = WithAttachedDevice(ab, log, DeviceFamilies{}, work);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(log.lines, c.lines);
        EXPECT_EQ(attachedDuringWork, c.plugged);
        EXPECT_FALSE(ab.IsConnected);
        EXPECT_FALSE(ab.Port->PortOpen);
        if (c.plugged) {
            EXPECT_FALSE(InCommandMode(dev));
        }
    }
}

TEST(DeviceFrame, WantsOnlyTheFamiliesAsked)
{
    EmulatedDevice dev;
    RecordingSink log;
    bool ran = false;
    // When Pelkor is excluded from the wanted families, the device is reported as not found and
    // the work never runs.
    EXPECT_FALSE(WithAttachedDevice(*dev.device, log, DeviceFamilies{.Pelkor = false}, [&] { return ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.lines, (QStringList{Searching, NotFound}));
}
