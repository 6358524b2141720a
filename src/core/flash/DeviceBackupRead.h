#pragma once

#include "flash/DeviceBackup.h"

class TVigilPelkor;

// Takes a backup of the attached device: its identity and geometry, the used flash (what the
// flash area map says is in use, all of it without a readable map) and the EEPROM bytes as the
// device sent them at attach. Without withDriveLog the drive-log area is left out; a device whose
// map cannot be read then gives no flash at all, since no byte of it can be told apart from the
// log. False with the reason in the device's ErrorString; progress goes through the device's
// SetProgress.
bool ReadDeviceBackup(TVigilPelkor& device, DeviceBackup& backup, bool withDriveLog = true);

// A backup of the attached device with its identity and geometry filled in, taken now, and no
// bytes yet.
DeviceBackup BackupHeader(TVigilPelkor& device);
