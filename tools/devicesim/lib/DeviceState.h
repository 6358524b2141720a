#pragma once

#include "serial/SerialAdapters.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace devicesim {

enum class Family { Pelkor, Vigilnav };

// Everything the emulated device remembers. Command handlers receive it with the emulator's lock
// held. Files that add commands keep their own state in an extension slot:
//     struct FlashMemory { std::vector<uint8_t> bytes = std::vector<uint8_t>(1 << 21, 0xFF); };
//     auto& flash = state.Ext<FlashMemory>();   // created on first use, lives with the device
class DeviceState {
public:
    DeviceState(Family deviceFamily, AdapterKind deviceAdapter)
        : family(deviceFamily)
        , adapter(deviceAdapter)
    {
    }

    Family family;
    AdapterKind adapter;

    // Pelkor: between "*a" and "*b"; before it the device streams its normal text output.
    // Vigilnav: between "&A" and "&D".
    bool commandMode = false;
    // What the next "*c" reports (and then clears).
    uint8_t errorFlags = 0;
    // The 6 identity bytes "*a" answers with, and the status "&A" answers with.
    std::array<uint8_t, 6> pelkorIdentity{};
    uint8_t vigilnavAttachStatus = 0;
    // The speed the program's side of the line was set to when the last command arrived.
    uint32_t lineSpeed = 0;
    // The speed the device listens at; 0 hears every speed. Commands sent at another speed
    // arrive garbled and are ignored. Plugging in restores powerOnSpeed.
    uint32_t listenSpeed = 0;
    uint32_t powerOnSpeed = 0;
    // Added to every answer: a device that answers slowly.
    std::chrono::milliseconds answerDelay{0};
    // When the first byte of the command being answered arrived. A link model counts the
    // command's time on the wire from here, as the bytes of a real command stream in while the
    // rest is still on its way.
    std::chrono::steady_clock::time_point commandBegan{};
    // Every command received, in order: the letter followed by its argument bytes.
    std::vector<std::vector<uint8_t>> received;

    template <class T>
    T& Ext()
    {
        auto& slot = extensions[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> extensions;
};

} // namespace devicesim
