#pragma once

#include "EmulatorFixture.h"
#include "FlashMemory.h"

#include <string>
#include <vector>

// An emulated device with a flash of the given geometry, attached in command mode, and a device
// object that believes it has identified it.
struct FlashRig {
    struct Setup {
        devicesim::Family family = devicesim::Family::Pelkor;
        AdapterKind adapter = AdapterKind::Maker;
        uint16_t pagesize = 528;
        uint32_t pages = 8192;
        bool checksum = true;
    };

    explicit FlashRig(Setup setup);

    EmulatedDevice dev;
    TVigilPelkor& d;

    // The flash commands received since the last call, one text each: "e@10+528" (letter,
    // address, length), "F", "H264", "c".
    std::vector<std::string> Commands();
    std::vector<uint8_t> FlashBytes(uint32_t address, uint32_t count);
    void FillFlash(uint32_t address, const std::vector<uint8_t>& bytes);
    template <class F>
    void Faults(F&& plan)
    {
        dev.emulator.WithState([&](devicesim::DeviceState& s) { plan(devicesim::Flash(s).faults); });
    }

private:
    size_t seen = 0;
};

// Bytes that differ from their neighbours and from the erased 0xFF.
std::vector<uint8_t> Pattern(size_t count, uint8_t seed);
