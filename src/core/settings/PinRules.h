#pragma once

#include "records/EepromData.h"

#include <QString>

#include <cstdint>
#include <optional>

// The rules of the counter-reset and PIN dialog, kept apart from its widgets.

// A typed PIN as a number: exactly four digits (leading zeros allowed), else nothing.
std::optional<int> TypedPin(const QString& typed);

// The reset panel: the three counter boxes are usable only while the typed PIN is the device's,
// and the reset button then also needs at least one box checked.
struct ResetPanelState {
    bool boxesEnabled = false;
    bool resetEnabled = false;
};
ResetPanelState CheckPin2(const QString& typedPin, uint16_t currentPin, bool anyCounterChecked);

// The change panel: the new-PIN fields open once the current PIN is typed; the change button needs
// the new PIN twice alike and different from the current one.
struct ChangePanelState {
    bool newFieldsEnabled = false;
    bool changeEnabled = false;
};
ChangePanelState CheckPin(const QString& typedCurrent, const QString& typedNew, const QString& typedRepeat,
                          uint16_t currentPin);

// Which counters a reset clears.
struct CounterSelection {
    bool trip = false;
    bool braking = false;
    bool speedStatistics = false;

    bool Any() const { return trip || braking || speedStatistics; }
};
void ClearCounters(EEPROM_data& ee, const CounterSelection& which);

// A stored PIN above 9999 is not one the owner can type.
constexpr uint16_t HighestPin = 9999;
// The PIN as the owner types it: four digits with leading zeros.
QString PinText(uint16_t pin);
