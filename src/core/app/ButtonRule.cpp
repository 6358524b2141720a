/*
 * Derives which main-window buttons to enable from the identified device's capabilities, starting
 * from the current state.
 */
#include "app/ButtonRule.h"

#include "device/DeviceIdentity.h"

MainButtons EnabledButtons(const DeviceIdentity& device, MainButtons current)
{
    MainButtons next = current;
    next.UpdateDatabase = true;
    next.UpdateFirmware = device.IsFirmwareUpdateable;
    // The logbook buttons are only switched on here, so a device without a logbook leaves them as
    // they were.
    if (device.IsLogger) {
        next.DeleteLogg = true;
        next.ListLogg = true;
    }
    next.ResetInformation = device.IsPelkor;
    next.Settings = true;
    next.Extra_SpeedCams = device.IsCam;
    next.Information = true;
    return next;
}
