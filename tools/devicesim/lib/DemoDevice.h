#pragma once

#include "DeviceProfile.h"

namespace devicesim {

class DeviceEmulator;

// The demo's Pelkor: 128 Mbit, camera positions and drive log, firmware 2.1.
DeviceProfile DemoProfile();

// Gives a device of DemoProfile() what an owner's unit holds after some use: an older camera
// database, three personal positions behind its cameras with room for more, a drive log of two
// weeks of trips, and the settings memory that counts them. A Vigilnav (its settings record
// already written) gets an older database with three personal positions behind it, and the
// memory type of its flash in the header.
void FillDemoDevice(DeviceEmulator& emulator);

} // namespace devicesim
