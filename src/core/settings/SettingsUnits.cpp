/*
 * Converts between the user's units and the device's bytes by dividing or multiplying by a fixed
 * step. ToByte rounds each result and clamps it into a byte.
 */
#include "settings/SettingsUnits.h"

#include <cmath>

namespace {
constexpr double TriggerVoltStep = 0.2;
constexpr double VigilnavTriggerStep = 115.0 / 768.0;

uint8_t ToByte(double value)
{
    // NaN cannot be cast to an integer, so it becomes 0.
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfEven(value);
    // Out-of-range values saturate, so 300 gives 255 and -3 gives 0.
    return static_cast<uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}
} // namespace

double RoundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5)
        return lower + 1;
    if (fraction < 0.5)
        return lower;
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -0.5, floor gives
    // -1 and fmod(-1, 2) is -1, so the result is 0.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

float DelayTicksToMs(uint8_t ticks)
{
    return static_cast<float>(ticks) * DelayTickMs;
}

uint8_t MsToDelayTicks(double ms)
{
    // For example, 100 ms is 100 / 43.690666 ≈ 2.29 ticks, saved as 2.
    return ToByte(ms / DelayTickMs);
}

double TriggerVoltToVolts(uint8_t value)
{
    return value * TriggerVoltStep;
}

uint8_t VoltsToTriggerVolt(double volts)
{
    return ToByte(volts / TriggerVoltStep);
}

double VigilnavTriggerToVolts(uint8_t value)
{
    return value * VigilnavTriggerStep;
}

uint8_t VoltsToVigilnavTrigger(double volts)
{
    return ToByte(volts / VigilnavTriggerStep);
}
