/*
 * Changes one answer's wire bytes by a planned fault: a NAK with error flags kept for the next
 * "*c", no answer at all, one byte overwritten, or the answer cut short.
 */
#include "Faults.h"

namespace devicesim {

void ApplyFault(const AnswerFault& fault, DeviceState& state, std::vector<uint8_t>& wire)
{
    switch (fault.kind) {
    case AnswerFault::Kind::Nak:
        state.errorFlags = fault.flags;
        // A trailing ACK becomes NAK so the answer keeps its length; an empty answer or any other
        // last byte gets NAK appended.
        if (!wire.empty() && wire.back() == ACK)
            wire.back() = NAK;
        else
            wire.push_back(NAK);
        break;
    case AnswerFault::Kind::Drop:
        wire.clear();
        break;
    case AnswerFault::Kind::Corrupt:
        // An index at or past the end leaves the answer unchanged.
        if (fault.index < wire.size())
            wire[fault.index] = fault.value;
        break;
    case AnswerFault::Kind::Truncate:
        // A keep at or past the answer's length changes nothing, so a Truncate fault never pads an
        // answer.
        if (fault.keep < wire.size())
            wire.resize(fault.keep);
        break;
    }
}

} // namespace devicesim
