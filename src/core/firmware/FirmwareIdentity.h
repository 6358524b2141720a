#pragma once

#include <QString>

#include <cstdint>

class TVigilPelkor;

// How a Pelkor names itself to the vendor's firmware methods.

// Six upper-case hex digits: config_hi, config_lo and software_config of the identity record. A
// first-revision board (HW_Ver 0) is named with config_lo's lowest bit set; the record is not
// changed.
QString PelkorHardwareCode(const TVigilPelkor& ab);
// VerHi "." VerLo, then the build kind's letter and number ("2.1b3"), or "c0" for a release.
QString PelkorFirmwareVersionText(const TVigilPelkor& ab);
// The serial as 16 upper-case hex digits.
QString DeviceIdText(uint64_t serial);
