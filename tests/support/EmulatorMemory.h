#pragma once

#include "DeviceEmulator.h"
#include "DeviceProfile.h"
#include "FlashMemory.h"

#include "records/EepromData.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// What the emulated device holds, as a test sets it up and checks it afterwards.

// The settings memory read as one of its records (EEPROM_data, VIGILNAVEE_STRUCT); bytes beyond
// a smaller memory stay zero.
template <class Record>
Record EepromAs(devicesim::DeviceEmulator& emulator)
{
    Record record{};
    emulator.WithState([&](devicesim::DeviceState& s) {
        const auto& bytes = devicesim::Identity(s).eeprom;
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    });
    return record;
}

// Changes a Pelkor's settings memory through its record and makes the checksums right again, as
// a device on firmware 2.1 would have them.
void EditPelkorEeprom(devicesim::DeviceEmulator& emulator, const std::function<void(EEPROM_data&)>& change);

std::vector<uint8_t> FlashBytes(devicesim::DeviceEmulator& emulator);
std::vector<uint8_t> EepromBytes(devicesim::DeviceEmulator& emulator);

// Writes bytes over the start of the flash.
void SetFlashStart(devicesim::DeviceEmulator& emulator, const std::vector<uint8_t>& bytes);
