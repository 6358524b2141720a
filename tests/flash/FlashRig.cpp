/*
 * Builds the flash test rig: an emulated device opened in command mode, with the driver's fields
 * set to match the chosen family, adapter, geometry and checksum setting. Helpers read and fill
 * the emulated flash and turn the commands the emulator received into short strings. Every access
 * to emulator state goes through WithState.
 */
#include "FlashRig.h"

#include <gtest/gtest.h>

namespace {

devicesim::EmulatorOptions optionsFor(const FlashRig::Setup& setup)
{
    devicesim::EmulatorOptions options;
    options.family = setup.family;
    options.adapter = setup.adapter;
    return options;
}

// Pelkor commands print as letter@address+length from two 24-bit little-endian fields, so 'e', 0A
// 00 00, 10 02 00 becomes "e@10+528"; shorter commands print the letter alone. Vigilnav fields are
// big-endian: "E" carries a 3-byte address, "G" an address plus the payload after its four header
// bytes, and "H" a 2-byte value.
std::string describe(devicesim::Family family, const std::vector<uint8_t>& command)
{
    const char letter = char(command[0]);
    const auto be = [&](size_t at, size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = v << 8 | command[1 + at + i];
        return v;
    };
    const auto le24 = [&](size_t at) { return uint32_t(command[1 + at] | command[2 + at] << 8 | command[3 + at] << 16); };
    if (family == devicesim::Family::Pelkor) {
        if (command.size() < 7)
            return std::string(1, letter);
        return std::string(1, letter) + "@" + std::to_string(le24(0)) + "+" + std::to_string(le24(3));
    }
    switch (letter) {
    case 'E':
        return "E@" + std::to_string(be(0, 3));
    case 'G':
        return "G@" + std::to_string(be(0, 3)) + "+" + std::to_string(command.size() - 4);
    case 'H':
        return "H" + std::to_string(be(0, 2));
    default:
        return std::string(1, letter);
    }
}

} // namespace

FlashRig::FlashRig(Setup setup)
    : dev(optionsFor(setup))
    , d(*dev.device)
{
    // Resizing here replaces the default geometry, such as the 32 x 2048 a Vigilnav FTDI unit
    // starts with, before the port is opened.
    dev.emulator.WithState([&](devicesim::DeviceState& s) { devicesim::SetFlashGeometry(s, setup.pagesize, setup.pages); });
    EXPECT_TRUE(dev.Open());
    dev.EnterCommandMode();
    // The driver's flags and geometry are set straight from the setup, and the checksum flag is
    // only ever on for a Pelkor.
    d.Port->ftdi = setup.adapter == AdapterKind::Ftdi;
    d.IsConnected = true;
    d.IsPelkor = setup.family == devicesim::Family::Pelkor;
    d.IsVigilnav = !d.IsPelkor;
    d.IsFlashChecksum = d.IsPelkor && setup.checksum;
    d.pagesize = setup.pagesize;
    d.pages = setup.pages;
    d.flashsize = uint32_t(setup.pagesize) * setup.pages;
}

std::vector<std::string> FlashRig::Commands()
{
    std::vector<std::string> out;
    dev.emulator.WithState([&](devicesim::DeviceState& s) {
        // seen counts the received commands already returned, so each call yields only the
        // commands that arrived since the previous call.
        for (; seen < s.received.size(); ++seen)
            out.push_back(describe(s.family, s.received[seen]));
    });
    return out;
}

std::vector<uint8_t> FlashRig::FlashBytes(uint32_t address, uint32_t count)
{
    return dev.emulator.WithState([&](devicesim::DeviceState& s) {
        const auto& bytes = devicesim::Flash(s).bytes;
        return std::vector<uint8_t>(bytes.begin() + address, bytes.begin() + address + count);
    });
}

void FlashRig::FillFlash(uint32_t address, const std::vector<uint8_t>& bytes)
{
    dev.emulator.WithState([&](devicesim::DeviceState& s) {
        // Copies the bytes in at address and leaves the rest of the flash as it was.
        std::copy(bytes.begin(), bytes.end(), devicesim::Flash(s).bytes.begin() + address);
    });
}

std::vector<uint8_t> Pattern(size_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t((i * 7 + seed) % 251);
    return bytes;
}
