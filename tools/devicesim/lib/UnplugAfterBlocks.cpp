#include "UnplugAfterBlocks.h"

namespace devicesim {

UnplugAfterBlocks::UnplugAfterBlocks(DeviceEmulator& emu, uint64_t blocks)
    : emulator(emu)
{
    emulator.WithState([&](DeviceState& state) {
        FlashMemory& flash = Flash(state);
        flash.faults.unplugAfterBlocks = int64_t(flash.programmedBlocks + blocks);
        flash.faults.unplug = signal;
    });
    waiter = std::thread([this] {
        std::unique_lock lock(signal->mutex);
        signal->raised.wait(lock, [this] { return signal->due || cancelled; });
        if (!signal->due)
            return;
        lock.unlock();
        emulator.Unplug();
    });
}

UnplugAfterBlocks::~UnplugAfterBlocks()
{
    {
        std::lock_guard lock(signal->mutex);
        cancelled = true;
        signal->raised.notify_all();
    }
    waiter.join();
    emulator.WithState([](DeviceState& state) {
        FlashMemory& flash = Flash(state);
        flash.faults.unplugAfterBlocks = -1;
        flash.faults.unplug.reset();
    });
}

} // namespace devicesim
