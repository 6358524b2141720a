#include "CommandTable.h"
#include "SoundCommand.h"

namespace devicesim {
namespace {

constexpr uint8_t Sounds = 10;

// "*m" with one byte: plays one of the ten sounds; any other number is refused.
const CommandRegistration playSound(Family::Pelkor, 'm', ArgLayout::Fixed(1), [](DeviceState& state, const CommandArgs& args) {
    if (args.U8(0) >= Sounds)
        return Answer::Nak();
    PlayedSounds(state).push_back(args.U8(0));
    return Answer::Ack();
});

} // namespace

std::vector<uint8_t>& PlayedSounds(DeviceState& state)
{
    return state.Ext<SoundLog>().played;
}

} // namespace devicesim
