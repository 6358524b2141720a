/*
 * Turns typed PIN text into a number, derives the enabled state of the reset and change panels
 * from it, clears the chosen counters in an EEPROM image and formats a PIN for display.
 */
#include "settings/PinRules.h"

#include <algorithm>

std::optional<int> TypedPin(const QString& typed)
{
    // Length and digits are both checked, so "0042" reads as 42 while "42", "-123" or "12 3" give
    // nothing, and toInt cannot fail on what passes.
    if (typed.size() != 4 || !std::all_of(typed.begin(), typed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return typed.toInt();
}

ResetPanelState CheckPin2(const QString& typedPin, uint16_t currentPin, bool anyCounterChecked)
{
    const std::optional<int> typed = TypedPin(typedPin);
    // A wrong or malformed PIN disables both the boxes and the reset button; a stored PIN above
    // 9999 never matches.
    if (!typed || *typed != currentPin)
        return {};
    return {true, anyCounterChecked};
}

ChangePanelState CheckPin(const QString& typedCurrent, const QString& typedNew, const QString& typedRepeat,
                          uint16_t currentPin)
{
    const std::optional<int> current = TypedPin(typedCurrent);
    if (!current || *current != currentPin)
        return {};
    const std::optional<int> fresh = TypedPin(typedNew);
    const std::optional<int> repeat = TypedPin(typedRepeat);
    // With current PIN 1234, new "0042" and repeat "42" the repeat has only two characters, so the
    // change stays disabled although the numbers agree.
    return {true, fresh && repeat && *fresh == *repeat && *fresh != currentPin};
}

void ClearCounters(EEPROM_data& ee, const CounterSelection& which)
{
    if (which.trip)
        ee.Trip = 0;
    if (which.braking)
        ee.retardations = 0;
    // Speed statistics clears both the _50 set and the plain set; unselected counters keep their
    // values.
    if (which.speedStatistics) {
        ee.green_trip_50 = 0;
        ee.over_trip_50 = 0;
        ee.timer_50 = 0;
        ee.green_trip = 0;
        ee.over_trip = 0;
        ee.timer = 0;
    }
}

QString PinText(uint16_t pin)
{
    // Pads to four digits, so 42 becomes "0042".
    return QStringLiteral("%1").arg(pin, 4, 10, QLatin1Char('0'));
}
