/*
 * Builds the ten-row speed-limit colour tables of the presets, writes one into an EEPROM image and
 * tells which preset an image's table matches. Recognition checks the suppression flags first and
 * only then compares the rows with each preset in turn, so a preset table with any speeding sound
 * suppressed still counts as Own.
 */
#include "settings/ColourScheme.h"

#include <algorithm>

namespace {
SpeedLimitTable Uniform(int8_t yellow, int8_t red)
{
    SpeedLimitTable rows;
    rows.fill(SpeedLimitRow{yellow, red});
    return rows;
}

SpeedLimitTable Sport()
{
    SpeedLimitTable rows = Uniform(6, 30);
    rows[0].Red = 20;
    rows[1].Red = 20;
    return rows;
}

bool SameRows(const SpeedLimitTable& a, const SpeedLimitRow (&b)[10])
{
    return std::equal(a.begin(), a.end(), std::begin(b),
                      [](SpeedLimitRow x, SpeedLimitRow y) { return x.Yellow == y.Yellow && x.Red == y.Red; });
}
} // namespace

SpeedLimitTable PresetSpeedLimits(ColourScheme scheme)
{
    switch (scheme) {
    case ColourScheme::Economic:
        return Uniform(-5, 0);
    case ColourScheme::Sport:
        return Sport();
    case ColourScheme::Standard:
    // Own has no rows of its own, so applying it writes the standard rows (0, 6).
    case ColourScheme::Own:
        break;
    }
    return Uniform(0, 6);
}

void ApplyColourScheme(EEPROM_data& ee, ColourScheme scheme)
{
    const SpeedLimitTable rows = PresetSpeedLimits(scheme);
    std::copy(rows.begin(), rows.end(), std::begin(ee.SpeedLimits));
}

ColourScheme RecogniseColourScheme(const EEPROM_data& ee)
{
    if (ee.flags6.Data != 0 || ee.flags7.Get(FLAGS7_TYPE::SpeedingSuppression) != 0)
        return ColourScheme::Own;
    for (ColourScheme scheme : {ColourScheme::Economic, ColourScheme::Standard, ColourScheme::Sport})
        if (SameRows(PresetSpeedLimits(scheme), ee.SpeedLimits))
            return scheme;
    return ColourScheme::Own;
}
