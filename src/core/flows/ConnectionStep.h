#pragma once

#include "common/DeviceSerial.h"

#include <QString>

#include <cstdint>

class TVigilPelkor;
class UserSettings;

// A device just identified, as it is shown and stored.
struct IdentifiedDevice {
    uint64_t serial = DeviceSerial::UnknownNumber;
    QString SerialStr;    // decimal for a Vigilnav, "0x" and 16 hex digits for a Pelkor
    QString IdentityLine; // the status-bar line: name, version, memory and identifier
};

// The connection step the window and the command line share, on the attached device. First the
// serial and the texts of the identified device; the front end shows them.
IdentifiedDevice IdentifyAttachedDevice(TVigilPelkor& ab);
// Then the usage record to the vendor (failures ignored) and the identifier into "Unit"/"ID".
// The firmware age check follows (flows/FirmwareAgeCheck.h), then the front end detaches.
void RecordIdentifiedDevice(TVigilPelkor& ab, UserSettings& settings, const IdentifiedDevice& device);
