#pragma once

#include "flash/DeviceBackup.h"

class TVigilPelkor;

// Takes a backup of the attached device: its identity and geometry, the used flash (as
// LoadUsedFlash reads it) and the EEPROM bytes as the device sent them at attach. False with the
// reason in the device's ErrorString; progress goes through the device's SetProgress.
bool ReadDeviceBackup(TVigilPelkor& device, DeviceBackup& backup);
