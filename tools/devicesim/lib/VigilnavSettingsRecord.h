#pragma once

#include "DeviceState.h"

namespace devicesim {

// Writes the settings record a Vigilnav keeps at address 0 of its flash, as a unit of the given
// model leaves the factory: no positions yet, sounds on, speed shown, half brightness, warning 10 s
// ahead; model 1 switches on at 12.0 V and off at 11.0 V. The memory type byte keeps the value
// the flash already has for models 1 and 2 and is 5 on model 3.
void WriteVigilnavSettingsRecord(DeviceState& state, int model);

} // namespace devicesim
