#include "settings/PinEntry.h"

bool PinEntryMatches(const QString& typed, int32_t pin)
{
    if (typed.size() != 4)
        return false;
    bool ok = false;
    const int value = typed.toInt(&ok);
    return ok && value == pin;
}
