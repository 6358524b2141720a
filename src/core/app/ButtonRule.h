#pragma once

struct DeviceIdentity;

// Enabled state of the main window's eight operation buttons.
struct MainButtons {
    bool UpdateDatabase = false;
    bool UpdateFirmware = false;
    bool ListLogg = false;
    bool DeleteLogg = false;
    bool ResetInformation = false;
    bool Settings = false;
    bool Extra_SpeedCams = false;
    bool Information = false;
};

// What the device's capabilities, as the last identification left them, allow. The two drive-log
// buttons are only ever switched on here: for a device without a logbook they keep their state.
MainButtons EnabledButtons(const DeviceIdentity& device, MainButtons current);
