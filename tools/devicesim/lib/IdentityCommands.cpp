#include "CommandTable.h"
#include "DeviceProfile.h"

// Identification beyond attach: the Pelkor boot-loader record "*i", the Vigilnav identity "&B"
// and its speed change "&C".
namespace devicesim {
namespace {

// An older Vigilnav's UART runs from 8 MHz: the divisor byte d gives 500000 / (d + 1) baud,
// so 1 is 250000, 0x33 about 9600 and 0x67 about 4800.
uint32_t speedForDivisor(uint8_t divisor)
{
    switch (divisor) {
    case 0x33: return 9600;
    case 0x67: return 4800;
    default: return 500000u / (divisor + 1u);
    }
}

const CommandRegistration pelkorBootLoader(Family::Pelkor, 'i', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    const auto& record = Identity(state).bootLoader;
    return Answer::Ack({record.begin(), record.end()});
});

const CommandRegistration vigilnavIdentity(Family::Vigilnav, 'B', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    const auto& record = Identity(state).vigilnavIdentity;
    return Answer::Data({record.begin(), record.end()});
});

const CommandRegistration vigilnavSpeed(Family::Vigilnav, 'C', ArgLayout::None(), [](DeviceState& state, const CommandArgs& args) {
    // Only the FTDI line has a speed; the maker's USB interface ignores the request.
    if (state.adapter == AdapterKind::Ftdi && !args.bytes.empty())
        state.listenSpeed = speedForDivisor(args.U8(0));
    return Answer::None();
});

} // namespace
} // namespace devicesim
