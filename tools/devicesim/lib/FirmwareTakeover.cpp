#include "PowerCycle.h"

#include "DemoFirmware.h"
#include "DeviceProfile.h"
#include "FlashMemory.h"
#include "device/EepromRules.h"
#include "device/Pelkor.Structs.h"
#include "device/Vigilnav.Structs.h"
#include "records/FirmwareList.h"
#include "records/EepromData.h"

#include <algorithm>
#include <cstring>

// The boot code of the emulated devices: what they do with a firmware image staged at the start
// of their flash when they power up.
namespace devicesim {
namespace {

constexpr size_t VersionHi = 0;
constexpr size_t VersionLo = 1;
constexpr size_t HardwareVersion = 2;
constexpr size_t SoftwareConfig = 5;

uint64_t bootLoaderSerial(const IdentityMemory& memory)
{
    BL record{};
    std::memcpy(&record, memory.bootLoader.data(), sizeof record);
    return record.h;
}

bool takeOverPelkor(DeviceState& state)
{
    FlashMemory& flash = Flash(state);
    IdentityMemory& memory = Identity(state);
    const uint32_t length = PelkorImageLength(state.pelkorIdentity[HardwareVersion]);
    if (flash.Size() < length)
        return false;
    const uint8_t* image = flash.bytes.data();
    if (!PelkorImageMatches(image, length, 0, false) && !PelkorImageMatches(image, length, bootLoaderSerial(memory), true))
        return false;
    const std::optional<DemoFirmware> firmware = ReadPelkorFirmwareIdentity(image, length);
    if (!firmware)
        return false;
    state.pelkorIdentity[VersionHi] = firmware->VerHi;
    state.pelkorIdentity[VersionLo] = firmware->VerLo;
    state.pelkorIdentity[SoftwareConfig] = firmware->Capabilities;
    // The new firmware writes its own build into the settings memory, with the checksums its
    // version keeps.
    EEPROM_data ee{};
    std::memcpy(&ee, memory.eeprom.data(), std::min(memory.eeprom.size(), sizeof ee));
    ee.BV_char = firmware->BuildKind;
    ee.BV_subversion = firmware->Build;
    StampPelkorChecksums(ee._byte(), firmware->VerHi, firmware->VerLo, uint16_t(memory.eeprom.size()));
    std::memcpy(memory.eeprom.data(), &ee, std::min(memory.eeprom.size(), sizeof ee));
    return true;
}

bool takeOverVigilnav(DeviceState& state)
{
    if (!VigilnavImageStaged(state))
        return false;
    FlashMemory& flash = Flash(state);
    IdentityMemory& memory = Identity(state);
    const bool personal = flash.bytes[0] == VigilnavPersonalReady;
    D18 identity{};
    std::memcpy(&identity, memory.vigilnavIdentity.data(), sizeof identity);
    // The staged image begins with the device's own flash header; the file's header held the
    // hardware code and, for a personal build, the serial.
    uint32_t sum = identity.HardWare;
    if (personal)
        for (int i = 0; i < 4; ++i)
            sum += (identity.CheckNum >> (8 * i)) & 0xFF;
    for (uint32_t i = DemoVigilnavHeaderBytes; i < VigilnavFirmwareImage; ++i)
        sum += flash.bytes[i];
    const uint16_t word = uint16_t(flash.bytes[VigilnavFirmwareImage] | flash.bytes[VigilnavFirmwareImage + 1] << 8);
    if (uint16_t(sum) != word)
        return false;
    identity.VerHi = flash.bytes[DemoVigilnavIdentityOffset];
    identity.VerLo = flash.bytes[DemoVigilnavIdentityOffset + 1];
    identity.HardWare = flash.bytes[DemoVigilnavIdentityOffset + 2];
    std::memcpy(memory.vigilnavIdentity.data(), &identity, sizeof identity);
    flash.bytes[0] = 0;
    flash.bytes[1] = 0;
    return true;
}

} // namespace

bool VigilnavImageStaged(DeviceState& state)
{
    const FlashMemory& flash = Flash(state);
    return (flash.bytes[0] == VigilnavPersonalReady || flash.bytes[0] == VigilnavGeneralReady)
        && flash.bytes[1] == VigilnavReadyTail;
}

bool TakeOverStagedFirmware(DeviceState& state)
{
    return state.family == Family::Pelkor ? takeOverPelkor(state) : takeOverVigilnav(state);
}

} // namespace devicesim
