#include "CommandTable.h"
#include "DeviceMemoryFile.h"
#include "DeviceProfile.h"

#include <algorithm>

// The EEPROM commands: Pelkor "*g"/"*u" (read) and "*f"/"*t" (write) with 8- and 16-bit start and
// count; Vigilnav "&J" (read the whole image, then a status byte) and "&I" (write from an offset).
namespace devicesim {
namespace {

constexpr uint8_t VigilnavOk = 0x00;

// Kept with the flash in the memory file, so a demo device keeps its settings between runs.
const MemoryRegistration eepromMemory("eeprom", [](DeviceState& state) { return &Identity(state).eeprom; });

bool inside(const std::vector<uint8_t>& eeprom, size_t start, size_t count)
{
    return start + count <= eeprom.size();
}

Answer readEeprom(DeviceState& state, size_t start, size_t count)
{
    const auto& eeprom = Identity(state).eeprom;
    if (!inside(eeprom, start, count))
        return Answer::Nak();
    return Answer::Ack({eeprom.begin() + long(start), eeprom.begin() + long(start + count)});
}

Answer writeEeprom(DeviceState& state, size_t start, std::span<const uint8_t> data)
{
    auto& eeprom = Identity(state).eeprom;
    if (!inside(eeprom, start, data.size()))
        return Answer::Nak();
    std::copy(data.begin(), data.end(), eeprom.begin() + long(start));
    return Answer::Ack();
}

const CommandRegistration pelkorRead8(Family::Pelkor, 'g', ArgLayout::Fixed(2), [](DeviceState& state, const CommandArgs& args) {
    return readEeprom(state, args.U8(0), args.U8(1));
});

const CommandRegistration pelkorRead16(Family::Pelkor, 'u', ArgLayout::Fixed(4), [](DeviceState& state, const CommandArgs& args) {
    return readEeprom(state, args.Le16(0), args.Le16(2));
});

const CommandRegistration pelkorWrite8(
    Family::Pelkor, 'f', ArgLayout::HeaderThenTail(2, [](const CommandArgs& header) { return size_t{header.U8(1)}; }),
    [](DeviceState& state, const CommandArgs& args) { return writeEeprom(state, args.U8(0), args.From(2)); });

const CommandRegistration pelkorWrite16(
    Family::Pelkor, 't', ArgLayout::HeaderThenTail(4, [](const CommandArgs& header) { return size_t{header.Le16(2)}; }),
    [](DeviceState& state, const CommandArgs& args) { return writeEeprom(state, args.Le16(0), args.From(4)); });

// A Vigilnav older than 2.5 has no EEPROM image and does not know these commands.
const CommandRegistration vigilnavRead(Family::Vigilnav, 'J', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    std::vector<uint8_t> answer = Identity(state).eeprom;
    if (answer.empty())
        return Answer::None();
    answer.push_back(VigilnavOk);
    return Answer::Data(std::move(answer));
});

const CommandRegistration vigilnavWrite(Family::Vigilnav, 'I', ArgLayout::None(), [](DeviceState& state, const CommandArgs& args) {
    auto& eeprom = Identity(state).eeprom;
    if (eeprom.empty() || args.bytes.empty() || !inside(eeprom, args.U8(0), args.bytes.size() - 1))
        return Answer::None();
    const auto data = args.From(1);
    std::copy(data.begin(), data.end(), eeprom.begin() + args.U8(0));
    return Answer::Data({VigilnavOk});
});

} // namespace
} // namespace devicesim
