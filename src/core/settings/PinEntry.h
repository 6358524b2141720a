#pragma once

#include <QString>

#include <cstdint>

// Whether a typed PIN is the device's: exactly four characters that read as the number pin.
bool PinEntryMatches(const QString& typed, int32_t pin);
