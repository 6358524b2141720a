#pragma once

#include "DeviceState.h"
#include "DriveLogs.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace devicesim {

class DeviceEmulator;

// The PIN an emulated Pelkor leaves the factory with; the emulator's installation file names it,
// as an owner's installation names the vendor's.
inline constexpr uint16_t FactoryPin = 1234;

// A device's time stamp as it keeps it: the year counted from 2000 (from 1900 at 80 and above).
struct DeviceTime {
    uint8_t year = 25;
    uint8_t month = 6;
    uint8_t day = 1;
    uint8_t hour = 12;
    uint8_t minute = 0;
    uint8_t second = 0;
};

// The flash size bits of a Pelkor identity's configLo byte (none: 32 Mbit).
inline constexpr uint8_t ConfigLo64Mbit = 0x01;
inline constexpr uint8_t ConfigLo128Mbit = 0x02;

// What kind of device the emulator plays, as the program's identification sees it. Unset
// versions take the family's usual values (DefaultVersion).
struct DeviceProfile {
    std::optional<uint8_t> verHi;
    std::optional<uint8_t> verLo;

    // Pelkor: the six identity bytes besides the version, the build kind and number kept in the
    // EEPROM ('a' alpha, 'b' beta, 'c' release), the boot-loader record's serial number.
    uint8_t hwVer = 3;
    uint8_t configHi = 0;
    uint8_t configLo = 0;
    uint8_t softwareConfig = 0;
    char buildKind = 'c';
    uint8_t build = 0;
    uint64_t serial = 0x0012345678ABCDEFull;

    // Vigilnav: the hardware byte (bit 6 logger), the serial (CheckNum), and for an older unit
    // behind an FTDI adapter the one speed it answers at before it is switched to 250000.
    uint8_t hardware = 0x05;
    uint32_t checkNum = 104729;
    uint32_t ftdiBaud = 9600;
    // Pages of 32 bytes in that unit's flash chip: 1024 for a 24FC256, 2048 for a 24FC512.
    std::optional<uint32_t> ftdiFlashPages;

    // Drive log entries and the time of the last position (both families).
    uint16_t logCount = 0;
    DeviceTime lastPosition;
    // A generated logbook replaces the bare count (dated relative to the moment it is applied);
    // with logPin a Pelkor asks for that PIN before its log is listed.
    std::optional<DriveLogKind> driveLog;
    std::optional<uint16_t> logPin;

    // Misbehaviour: EEPROM checksums wrong, attach command ignored, every answer late.
    bool corruptEeprom = false;
    bool refuseAttach = false;
    std::chrono::milliseconds answerDelay{0};
};

struct FirmwareVersion {
    uint8_t hi;
    uint8_t lo;
};
// Pelkor 2.1; Vigilnav 3.1 on the maker's interface, 2.5 behind an FTDI adapter.
FirmwareVersion DefaultVersion(Family family, AdapterKind adapter);

// The memories the identification and the EEPROM commands answer from. Images are kept as the
// device keeps them: the Vigilnav year most significant byte first.
struct IdentityMemory {
    std::vector<uint8_t> eeprom;                // Pelkor 128 or 512 bytes, Vigilnav 128 (empty: none)
    std::array<uint8_t, 256> bootLoader{};      // Pelkor "*i"
    std::array<uint8_t, 18> vigilnavIdentity{}; // Vigilnav "&B"
    bool built = false;
};

// The device's identity memories; a device no profile was applied to gets the default profile,
// built around whatever identity bytes it already has.
IdentityMemory& Identity(DeviceState& state);

// Gives the device the profile's identity, EEPROM and boot-loader record, line speed and faults.
void ApplyProfile(DeviceEmulator& emulator, const DeviceProfile& profile);

// Images as the device holds them (pure; used by ApplyProfile and by tests that craft devices).
std::vector<uint8_t> PelkorEepromImage(const DeviceProfile& profile, FirmwareVersion version, size_t size);
std::vector<uint8_t> VigilnavEepromImage(const DeviceProfile& profile);
std::array<uint8_t, 256> BootLoaderRecord(const DeviceProfile& profile);
std::array<uint8_t, 18> VigilnavIdentityRecord(const DeviceProfile& profile, FirmwareVersion version);

// A Vigilnav has an EEPROM image from firmware 2.5 on.
bool VigilnavHasEepromImage(FirmwareVersion version);

} // namespace devicesim
