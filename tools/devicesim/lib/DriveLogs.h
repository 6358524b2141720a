#pragma once

#include "DeviceState.h"

#include "records/LogBook.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace devicesim {

// The logbooks an emulated device can hold.
enum class DriveLogKind {
    Trips,     // "resor": two weeks of business and private trips with toll-station passages, a
               // duplicated passage, a manual point, a backup end point and a trip in progress
    Faults,    // "fel": implausible records between good trips
    RollOver,  // "veckoskifte": the newer half dated 1 024 weeks early by the receiver
    DateFault, // "mars2060": records in March 2061, the firmware's date fault
};

std::optional<DriveLogKind> DriveLogKindNamed(const QString& name);

// A logbook in the newer record form, and the device's present state (position, time, trip
// meter) that its settings memory holds. Times are UTC device times.
struct Logbook {
    std::vector<LogBook> Records;
    LogBook Present{};
};

Logbook GenerateLogbook(DriveLogKind kind, const QDateTime& nowUtc);

// The car drives on: a trip still going on ends where the device stands, then trips more, each
// from where the last one ended to a point some two kilometres north, twenty minutes apart; the
// present state follows the last.
Logbook DriveOn(const Logbook& log, int trips);
// The log area full and written over: only the newest records stay, as after a wrap of the area.
Logbook KeepNewest(const Logbook& log, size_t records);

// The stored bytes: Pelkor 22-byte or older 19-byte records; Vigilnav one 30-byte record from each
// start to its end (passage and manual points are driven through; the trip going on is completed
// by the device's present state).
std::vector<uint8_t> EncodePelkorLog(const std::vector<LogBook>& records, bool newerFormat);
std::vector<uint8_t> EncodeVigilnavLog(const Logbook& log);

// Puts the logbook into the device. Pelkor: into the log area of its flash (a flash without a
// valid area map gets one naming only a log area at its top), in the format its identity
// selects, with the record count and present state in the settings memory. Vigilnav: records from
// the first free 16-byte unit behind its camera positions, count and present state in the EEPROM.
void InstallDriveLog(DeviceState& state, const Logbook& log);

// A Pelkor's log that may only be listed after this PIN.
void ProtectDriveLog(DeviceState& state, uint16_t pin);

} // namespace devicesim
