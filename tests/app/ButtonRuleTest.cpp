/*
 * Checks EnabledButtons against a table of device capabilities and the buttons' previous state,
 * comparing all eight MainButtons fields through a local equality operator. Each row sets
 * IsVigilnav as the opposite of IsPelkor.
 */
#include "app/ButtonRule.h"

#include "device/DeviceIdentity.h"

#include <gtest/gtest.h>

namespace {

// A field added to MainButtons must be added here too, or the test never compares it.
bool operator==(const MainButtons& a, const MainButtons& b)
{
    return a.UpdateDatabase == b.UpdateDatabase && a.UpdateFirmware == b.UpdateFirmware && a.ListLogg == b.ListLogg
        && a.DeleteLogg == b.DeleteLogg && a.ResetInformation == b.ResetInformation && a.Settings == b.Settings
        && a.Extra_SpeedCams == b.Extra_SpeedCams && a.Information == b.Information;
}

TEST(ButtonRule, CapabilitiesDecideAndTheDriveLogButtonsAreNeverSwitchedOff)
{
    // The default-constructed struct serves as the all-off state.
    const MainButtons allOff;
    MainButtons allOn;
    allOn.UpdateDatabase = allOn.UpdateFirmware = allOn.ListLogg = allOn.DeleteLogg = allOn.ResetInformation =
        allOn.Settings = allOn.Extra_SpeedCams = allOn.Information = true;

    const struct {
        bool pelkor, logger, firmware, cam;
        MainButtons before;
        MainButtons after;
    } cases[] = {
        // A Vigilnav without logbook, camera room or updatable firmware.
        {false, false, false, false, allOff, {true, false, false, false, false, true, false, true}},
        // The same device keeps drive-log buttons that were on, but loses the capability buttons.
        {false, false, false, false, allOn, {true, false, true, true, false, true, false, true}},
        // A Pelkor logger with everything.
        {true, true, true, true, allOff, allOn},
        {true, false, true, false, allOff, {true, true, false, false, true, true, false, true}},
    };
    for (const auto& c : cases) {
        DeviceIdentity device;
        device.IsPelkor = c.pelkor;
        device.IsVigilnav = !c.pelkor;
        device.IsLogger = c.logger;
        device.IsFirmwareUpdateable = c.firmware;
        device.IsCam = c.cam;
        // A table row has no name of its own, so the message names the failing row's capabilities.
        EXPECT_TRUE(EnabledButtons(device, c.before) == c.after)
            << "pelkor " << c.pelkor << " logger " << c.logger << " firmware " << c.firmware << " cam " << c.cam;
    }
}

} // namespace
