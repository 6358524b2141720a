/*
 * Computes how long the emulated FTDI adapter holds back an answer.
 */
#include "AdapterLatency.h"

#include "serial/LowLatency.h"

namespace devicesim {

std::chrono::microseconds AnswerHold(DeviceState& state, size_t answerWire)
{
    const AdapterLatency& adapter = state.Ext<AdapterLatency>();
    // An answer of whole packets, such as 62 or 124 bytes, or of zero bytes leaves at once; 63
    // bytes leaves one byte waiting for the timer.
    if (state.adapter != AdapterKind::Ftdi || adapter.timerPath.isEmpty() || answerWire % AdapterLatency::PacketPayload == 0)
        return std::chrono::microseconds(0);
    return std::chrono::milliseconds(ReadLatencyTimer(adapter.timerPath).value_or(DefaultLatencyTimerMs));
}

} // namespace devicesim
