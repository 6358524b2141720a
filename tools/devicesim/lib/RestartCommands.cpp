#include "CommandTable.h"
#include "DeviceProfile.h"
#include "PowerCycle.h"

#include <algorithm>

// The Pelkor restart "*h" and the write of the identity record kept in its program flash "*j".
// (A Vigilnav restarts when it leaves command mode with a staged image; see BaseCommands.cpp.)
namespace devicesim {
namespace {

constexpr size_t IdentityBlockBytes = 64;
constexpr uint8_t BlockOutOfRange = 0x04;

const CommandRegistration pelkorRestart(Family::Pelkor, 'h', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    if (state.Ext<PowerCycle>().plan.refuse)
        return Answer::Nak();
    RequestPowerCycle(state);
    return Answer::Ack();
});

const CommandRegistration pelkorStoreIdentity(
    Family::Pelkor, 'j', ArgLayout::Fixed(1 + IdentityBlockBytes), [](DeviceState& state, const CommandArgs& args) {
        auto& record = Identity(state).bootLoader;
        const size_t block = args.U8(0);
        if ((block + 1) * IdentityBlockBytes > record.size()) {
            state.errorFlags = BlockOutOfRange;
            return Answer::Nak();
        }
        const auto data = args.From(1);
        std::copy(data.begin(), data.end(), record.begin() + std::ptrdiff_t(block * IdentityBlockBytes));
        return Answer::Ack();
    });

} // namespace
} // namespace devicesim
