/*
 * Checks a typed PIN by reading it through TypedPin and comparing numbers.
 */
#include "settings/PinEntry.h"

#include "settings/PinRules.h"

bool PinEntryMatches(const QString& typed, int32_t pin)
{
    const std::optional<int> number = TypedPin(typed);
    return number && *number == pin;
}
