#pragma once

#include "records/SpeedCodes.h"

#include <QDateTime>

#include <map>
#include <optional>

namespace devicesim {

// The emulated Pelkor's speed data for "*n", kept in the device state (state.Ext<SpeedData>()).
// Entry k of the default table has main speed code k and no alternative speed. A speed code
// without an entry is refused with a NAK and the error flag "no valid database".
struct SpeedData {
    std::map<uint16_t, SpeedEntry> entries = Defaults();
    // The device's clock as the answer reports it; the computer's local time when unset.
    std::optional<QDateTime> clock;

    static std::map<uint16_t, SpeedEntry> Defaults();
};

} // namespace devicesim
