#pragma once

#include <QString>

#include <cstdint>

struct DeviceIdentity;
class TVigilPelkor;

// How a Pelkor names itself to the vendor's firmware methods.

// Six upper-case hex digits: config_hi, config_lo and software_config of the identity record. A
// first-revision board (HW_Ver 0) is named with config_lo's lowest bit set; the record is not
// changed.
QString PelkorHardwareCode(const DeviceIdentity& device);
// VerHi "." VerLo, then the build kind's letter and number ("2.1b3"), or "c0" for a release.
QString PelkorFirmwareVersionText(const TVigilPelkor& ab);
