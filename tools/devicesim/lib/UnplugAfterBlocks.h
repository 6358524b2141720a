#pragma once

#include "DeviceEmulator.h"
#include "FlashMemory.h"

#include <memory>
#include <thread>

namespace devicesim {

// Pulls the emulated device's plug when it receives its next program command after blocks more
// have been written (that command is neither carried out nor answered). Lives as long as the
// plan should hold; destroying it first cancels the plan.
class UnplugAfterBlocks {
public:
    UnplugAfterBlocks(DeviceEmulator& emulator, uint64_t blocks);
    ~UnplugAfterBlocks();
    UnplugAfterBlocks(const UnplugAfterBlocks&) = delete;
    UnplugAfterBlocks& operator=(const UnplugAfterBlocks&) = delete;

private:
    DeviceEmulator& emulator;
    std::shared_ptr<UnplugSignal> signal = std::make_shared<UnplugSignal>();
    bool cancelled = false;
    std::thread waiter;
};

} // namespace devicesim
