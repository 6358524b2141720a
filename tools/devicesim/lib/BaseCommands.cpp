#include "CommandTable.h"
#include "PowerCycle.h"

// The commands every emulated device understands: attach, detach and the Pelkor error-status
// query. Identity, memory and the rest come from their own files.
namespace devicesim {
namespace {

const CommandRegistration pelkorAttach(Family::Pelkor, 'a', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    state.commandMode = true;
    return Answer::Ack({state.pelkorIdentity.begin(), state.pelkorIdentity.end()});
});

const CommandRegistration pelkorDetach(Family::Pelkor, 'b', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    state.commandMode = false;
    return Answer::None();
});

const CommandRegistration pelkorErrorStatus(Family::Pelkor, 'c', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    const uint8_t flags = state.errorFlags;
    state.errorFlags = 0;
    return Answer::Ack({flags});
});

const CommandRegistration vigilnavAttach(Family::Vigilnav, 'A', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    state.commandMode = true;
    return Answer::Data({state.vigilnavAttachStatus});
});

// Leaving command mode with a firmware image marked ready in the flash, a Vigilnav restarts so
// that its boot code takes the image over.
const CommandRegistration vigilnavDetach(Family::Vigilnav, 'D', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    state.commandMode = false;
    if (VigilnavImageStaged(state))
        RequestPowerCycle(state);
    return Answer::None();
});

} // namespace
} // namespace devicesim
