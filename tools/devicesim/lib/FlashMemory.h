#pragma once

#include "DeviceState.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace devicesim {

// The physical link the emulated device answers over. When enabled, every flash command takes
// as long as it would on the wire: its request and answer bytes at bytesPerSecond, one turnaround,
// pageProgram for every block written, and behind an FTDI adapter the time the adapter holds the
// answer (AdapterLatency.h). Off by default, so tests run at pty speed.
struct LinkModel {
    bool enabled = false;
    double bytesPerSecond = 1'000'000.0;
    std::chrono::microseconds turnaround{1000};
    std::chrono::microseconds pageProgram{3000};
    // Time the flash commands took on the modelled link since it was last reset.
    std::chrono::nanoseconds modelled{0};
    // How much later than the model the emulator's answers left since then: its own thread woke
    // or ran late on a busy machine. That time is the emulator's, not the program's.
    std::chrono::nanoseconds late{0};

    // USB full speed to the maker's interface; 250000 baud (10 bits a byte) over an FTDI adapter.
    static LinkModel MakersInterface();
    static LinkModel FtdiAdapter();
};

// Planned misbehaviour of the flash, by block address.
struct FlashFaults {
    // Program commands for the block at address are refused times times. A Pelkor answers NAK and
    // reports flags through "*c": with the timeout bit (0x01) nothing is written, with the write
    // error bit (0x02) the block is stored with one bit wrong, with any other bits it is stored
    // correctly. A Vigilnav answers flags as its status byte and writes nothing.
    struct RefusedProgram {
        uint32_t address;
        uint8_t flags;
        int times;
    };
    // The checksum of the block at address is answered wrong times times.
    struct WrongChecksum {
        uint32_t address;
        int times;
    };
    std::vector<RefusedProgram> refusedPrograms;
    std::vector<WrongChecksum> wrongChecksums;
    // Every read of this byte returns it with bit flipBit inverted (a fault on the way back, not in
    // the stored data: the device's own checksum still sees the right byte).
    int64_t flipAddress = -1;
    uint8_t flipBit = 0;
};

// The device's serial data flash. Pelkor: 528 x 8192, 1056 x 8192 or 4096 x 4096 bytes after
// the memory bits of its identity; Vigilnav: 264 x 2048 behind the maker's interface, 32-byte
// pages x 2048 (a 24FC512) behind an FTDI adapter. Erased bytes read 0xFF; an FTDI unit's flash
// header names its memory type at byte 5, as the program's identification expects.
struct FlashMemory {
    uint32_t pagesize = 0;
    uint32_t pages = 0;
    std::vector<uint8_t> bytes;
    FlashFaults faults;
    LinkModel link;
    // Vigilnav: the address the next read-next-block command starts at, and the block size set.
    uint32_t vigilnavAddress = 0;
    int64_t vigilnavBlockSize = -1;
    uint64_t programmedBlocks = 0;
    bool geometryChosen = false;

    uint32_t Size() const { return pagesize * pages; }
    // Reads wrap around at the end of the chip, as a serial flash ignores address bits beyond it.
    uint8_t At(uint32_t address) const { return bytes[address % Size()]; }
    void Store(uint32_t address, uint8_t value) { bytes[address % Size()] = value; }
};

// The device's flash, sized from its identity on first use.
FlashMemory& Flash(DeviceState& state);
// Gives the device a flash of another geometry, erased (an FTDI unit's header byte 5 set to 1
// for 1024 pages, 2 otherwise).
void SetFlashGeometry(DeviceState& state, uint32_t pagesize, uint32_t pages);

} // namespace devicesim
