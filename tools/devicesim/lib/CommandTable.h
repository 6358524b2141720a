#pragma once

#include "DeviceState.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace devicesim {

constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;

// The arguments of one received command. Pelkor: the raw argument bytes. Vigilnav: the bytes the
// hexadecimal digit pairs spell.
struct CommandArgs {
    char letter = 0;
    std::vector<uint8_t> bytes;

    uint8_t U8(size_t at) const { return bytes.at(at); }
    uint16_t Le16(size_t at) const { return uint16_t(U8(at) | U8(at + 1) << 8); }
    uint32_t Le24(size_t at) const { return uint32_t(U8(at) | U8(at + 1) << 8 | U8(at + 2) << 16); }
    uint16_t Be16(size_t at) const { return uint16_t(U8(at) << 8 | U8(at + 1)); }
    uint32_t Be24(size_t at) const { return uint32_t(U8(at) << 16 | U8(at + 1) << 8 | U8(at + 2)); }
    std::span<const uint8_t> From(size_t at) const { return std::span(bytes).subspan(std::min(at, bytes.size())); }
};

// What the device sends back. Pelkor: the raw bytes, status byte included (Ack/Nak helpers).
// Vigilnav: the answer bytes; the framing sends them as upper-case hex pairs and a line end.
// Empty bytes: nothing is sent. delay: how long the device takes before answering.
struct Answer {
    std::vector<uint8_t> bytes;
    std::chrono::milliseconds delay{0};

    static Answer None() { return {}; }
    static Answer Data(std::vector<uint8_t> data) { return Answer{std::move(data)}; }
    static Answer Ack(std::vector<uint8_t> data = {})
    {
        data.push_back(ACK);
        return Answer{std::move(data)};
    }
    static Answer Nak(std::vector<uint8_t> data = {})
    {
        data.push_back(NAK);
        return Answer{std::move(data)};
    }
};

// How many argument bytes follow a Pelkor command letter: a fixed header, then a tail whose length
// the header may give, for example "*d": address(3), count(3), then count data bytes:
//     ArgLayout::HeaderThenTail(6, [](const CommandArgs& h) { return h.Le24(3); })
// Vigilnav frames end with CR LF, so their layout is not needed.
struct ArgLayout {
    size_t header = 0;
    std::function<size_t(const CommandArgs& header)> tail;

    static ArgLayout None() { return {}; }
    static ArgLayout Fixed(size_t bytes) { return {bytes, {}}; }
    static ArgLayout HeaderThenTail(size_t header, std::function<size_t(const CommandArgs&)> tail)
    {
        return {header, std::move(tail)};
    }
};

using CommandHandler = std::function<Answer(DeviceState& state, const CommandArgs& args)>;

struct CommandSpec {
    ArgLayout args;
    CommandHandler handler;
};

// Per family, per command letter: the argument layout and the handler.
class CommandTable {
public:
    // Adds a command; a letter registered twice for one family is a programming error and throws.
    void Register(Family family, char letter, ArgLayout args, CommandHandler handler);
    // Adds or replaces (a test giving one emulator a command of its own).
    void Set(Family family, char letter, ArgLayout args, CommandHandler handler);
    const CommandSpec* Find(Family family, char letter) const;

private:
    std::map<std::pair<Family, char>, CommandSpec> commands;
};

// The table every new emulator starts from, filled by CommandRegistration objects.
CommandTable& StandardCommands();

// Registers a command from the file that implements it:
//     static devicesim::CommandRegistration readFlash(devicesim::Family::Pelkor, 'e',
//         devicesim::ArgLayout::Fixed(6), [](devicesim::DeviceState& s, const devicesim::CommandArgs& a) {
//             ...; return devicesim::Answer::Ack(data); });
struct CommandRegistration {
    CommandRegistration(Family family, char letter, ArgLayout args, CommandHandler handler)
    {
        StandardCommands().Register(family, letter, std::move(args), std::move(handler));
    }
};

} // namespace devicesim
