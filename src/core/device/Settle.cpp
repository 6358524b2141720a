#include "device/VigilnavPelkor.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr uint32_t WaitSliceMs = 25;
constexpr int MaxQueueSamples = 6;
// A line's input buffer holds about 4 KiB. A count this high may sit still because the line is
// full while the device has more to say, not because the device went quiet.
constexpr uint32_t FullLine = 4000;
// What a chattering device may have queued (line and adapter) is dropped at most this many times
// over; a device that never stops talking still ends the wait.
constexpr int MaxFullLineDrains = 16;
} // namespace

void TVigilPelkor::WaitMs(uint32_t ms)
{
    if (ms == 0)
        return;
    if (ms <= WaitSliceMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    uint32_t left = ms;
    while (left > 0 && !StopRequested()) {
        const uint32_t slice = std::min(left, WaitSliceMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        left -= slice;
    }
}

void TVigilPelkor::SettleMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool TVigilPelkor::ClearRxBuffer(int32_t Save)
{
    Port->FlushWriteBuffer();
    WaitMs(400);
    // The device may still be finishing its normal output: wait until the queue stops growing.
    uint32_t sample = 0;
    for (int samples = 0, drains = 0; samples < MaxQueueSamples;) {
        WaitMs(100);
        const uint32_t previous = sample;
        sample = Port->RxQue();
        if (sample >= FullLine && drains < MaxFullLineDrains) {
            // The answer may wait behind a full line: make room and sample again.
            ++drains;
            if (Port->Read(sample) <= 0) {
                Error = DeviceError::NoAnswer;
                return false;
            }
            sample = 0;
            continue;
        }
        if (samples++ > 0 && sample == previous)
            break;
    }
    if (sample == 0) {
        Error = DeviceError::NoAnswer;
        return false;
    }
    const uint32_t keep = static_cast<uint32_t>(std::max<int32_t>(Save, 0));
    if (sample < keep) {
        Error = DeviceError::ShortAnswer;
        return false;
    }
    uint32_t drop = sample - keep;
    while (drop > 0) {
        const int32_t got = Port->Read(std::min(drop, TSolcom::BufferSize));
        if (got <= 0) {
            Error = DeviceError::NoAnswer;
            return false;
        }
        drop -= static_cast<uint32_t>(got);
    }
    return true;
}

void TVigilPelkor::ClearReceiveBuffer()
{
    Port->ClearBuffers();
}

bool TVigilPelkor::CatchMessage(uint8_t StartChar, uint16_t MessageLength, uint8_t* buffer, uint32_t TimeOut)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    uint16_t stored = 0;
    while (!StopRequested()) {
        const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (elapsed >= TimeOut)
            return false;
        if (Port->ReadAvailable(1, static_cast<uint32_t>(TimeOut - elapsed)) < 1) {
            if (!Port->PortOpen)
                return false;
            continue;
        }
        const uint8_t byte = Port->RX_Buffer[0];
        if (stored == 0 && byte != StartChar)
            continue;
        buffer[stored++] = byte;
        if (stored >= MessageLength)
            return true;
    }
    return false;
}
