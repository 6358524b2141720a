/*
 * Reads and changes the emulated device's flash and settings memory, each through one WithState
 * call on the emulator's state. EditPelkorEeprom round-trips the bytes through an EEPROM_data
 * record, lets the caller change the record, and restamps the checksums before copying it back.
 */
#include "EmulatorMemory.h"

#include "device/EepromRules.h"

void EditPelkorEeprom(devicesim::DeviceEmulator& emulator, const std::function<void(EEPROM_data&)>& change)
{
    emulator.WithState([&](devicesim::DeviceState& s) {
        auto& bytes = devicesim::Identity(s).eeprom;
        EEPROM_data ee{};
        // Copying only the smaller of the two sizes keeps a memory smaller than the record from
        // being read or written past its end.
        std::memcpy(&ee, bytes.data(), std::min(bytes.size(), sizeof ee));
        change(ee);
        StampPelkorChecksums(ee._byte(), 2, 1, uint16_t(bytes.size()));
        std::memcpy(bytes.data(), &ee, std::min(bytes.size(), sizeof ee));
    });
}

std::vector<uint8_t> FlashBytes(devicesim::DeviceEmulator& emulator)
{
    return emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Flash(s).bytes; });
}

std::vector<uint8_t> EepromBytes(devicesim::DeviceEmulator& emulator)
{
    return emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Identity(s).eeprom; });
}

void SetFlashStart(devicesim::DeviceEmulator& emulator, const std::vector<uint8_t>& bytes)
{
    emulator.WithState([&](devicesim::DeviceState& s) {
        auto& flash = devicesim::Flash(s).bytes;
        // Copies at most as many bytes as the flash holds, and the rest of the flash keeps what it
        // held.
        std::copy(bytes.begin(), bytes.begin() + long(std::min(bytes.size(), flash.size())), flash.begin());
    });
}
