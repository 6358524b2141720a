/*
 * Checks the unit helpers: rounding half to even, conversions between milliseconds or volts and
 * device steps, colour-scheme presets on an EEPROM record, and locale-aware text for numbers,
 * dates and times. Conversions to device steps are expected to round ties to the even step and to
 * clamp input that is out of range.
 */
#include "settings/ColourScheme.h"
#include "common/LocaleFormat.h"
#include "settings/SettingsUnits.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SettingsUnits, RoundHalfEven)
{
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {45.78, 46}, {0.49, 0}, {-0.51, -1}};
    for (auto [value, rounded] : cases)
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

TEST(SettingsUnits, DelayTicks)
{
    // 46 ticks at 2009.77 ms make one tick about 43.69 ms, so 2000 ms is about 45.78 ticks, which
    // rounds to 46.
    EXPECT_NEAR(DelayTicksToMs(46), 2009.77, 0.01);
    EXPECT_EQ(std::lround(DelayTicksToMs(46)), 2010);
    EXPECT_EQ(MsToDelayTicks(2000), 46);
    EXPECT_EQ(MsToDelayTicks(DelayTicksToMs(183)), 183);
    EXPECT_EQ(MsToDelayTicks(2.5 * DelayTickMs), 2); // a tie goes to the even tick
    // Input outside the range is clamped to ticks 0 to 255, and NaN gives 0.
    EXPECT_EQ(MsToDelayTicks(1e6), 255);
    EXPECT_EQ(MsToDelayTicks(-100), 0);
    EXPECT_EQ(MsToDelayTicks(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(SettingsUnits, Voltages)
{
    // 20 steps make 4.0 V, so one step is 0.2 V: 12.6 V is 63 steps, and 0.1 V is 0.5 steps, a tie
    // that goes to 0.
    EXPECT_NEAR(TriggerVoltToVolts(20), 4.0, 1e-9);
    EXPECT_EQ(VoltsToTriggerVolt(12.6), 63);
    EXPECT_EQ(VoltsToTriggerVolt(4.0), 20);
    EXPECT_EQ(VoltsToTriggerVolt(30.0), 150);
    EXPECT_EQ(VoltsToTriggerVolt(0.1), 0); // 0.5 step: even
    EXPECT_EQ(VoltsToTriggerVolt(0.5), 2); // 2.5 steps: even
    // One Vigilnav step is about 0.1497 V, so 12.0 V is about 80.16 steps, which rounds to 80.
    EXPECT_NEAR(VigilnavTriggerToVolts(80), 11.979, 0.001);
    EXPECT_EQ(VoltsToVigilnavTrigger(12.0), 80);
}

TEST(ColourScheme, PresetsAndTheRecognisingRule)
{
    EEPROM_data ee{};
    // Writes one two-byte pattern into ten consecutive slots from byte 38, which are read back
    // below through SpeedLimits. The recogniser takes the result for the Economic preset.
    for (std::size_t i = 0; i < 10; ++i) {
        ee._byte()[38 + 2 * i] = 0xFB;
        ee._byte()[39 + 2 * i] = 0x00;
    }
    EXPECT_EQ(ee.SpeedLimits[4].Yellow, -5);
    EXPECT_EQ(RecogniseColourScheme(ee), ColourScheme::Economic);

    ee.flags7.Set(FLAGS7_TYPE::GreenToYellowSound, true); // not a suppression bit
    EXPECT_EQ(RecogniseColourScheme(ee), ColourScheme::Economic);
    // A set flags6 bit, like the flags7 suppression bit below, makes the recogniser answer Own.
    ee.flags6.Set(FlagBit{0}, true);
    EXPECT_EQ(RecogniseColourScheme(ee), ColourScheme::Own);
    ee.flags6.Data = 0;
    ee.flags7.Set(FLAGS7_TYPE::NoSpeedingSoundRow9, true);
    EXPECT_EQ(RecogniseColourScheme(ee), ColourScheme::Own);
    ee.flags7.Data = 0;

    for (ColourScheme scheme : {ColourScheme::Standard, ColourScheme::Sport, ColourScheme::Economic}) {
        ApplyColourScheme(ee, scheme);
        EXPECT_EQ(RecogniseColourScheme(ee), scheme);
    }
    ApplyColourScheme(ee, ColourScheme::Sport);
    EXPECT_EQ(ee.SpeedLimits[1].Red, 20);
    EXPECT_EQ(ee.SpeedLimits[2].Red, 30);
    EXPECT_EQ(ee.SpeedLimits[9].Yellow, 6);
    ee.SpeedLimits[1].Red = 30;
    EXPECT_EQ(RecogniseColourScheme(ee), ColourScheme::Own);
}

TEST(LocaleFormat, SwedishAndFullStop)
{
    const QLocale swedish("sv_SE");
    // A float argument still comes out with five decimals after rounding, with the Swedish decimal
    // comma.
    EXPECT_EQ(FormatCoordinate(57.419315f, swedish), QStringLiteral("57,41932"));
    EXPECT_EQ(FormatCoordinate(-11.5798, swedish), QStringLiteral("-11,57980"));
    EXPECT_EQ(FormatCoordinate(-11.5798, QLocale::c()), QStringLiteral("-11.57980"));
    EXPECT_EQ(FormatCoordinate(0.0, swedish), QStringLiteral("0,00000"));
    EXPECT_EQ(FormatCoordinate(123456.789012, swedish), QStringLiteral("123456,79000")); // 8 significant digits
    // No digit grouping is added, even in the Swedish locale.
    EXPECT_EQ(FormatFixed(1234567.25, 2, swedish), QStringLiteral("1234567,25"));
    EXPECT_EQ(FormatShortDate(QDate(2024, 3, 5), swedish), QStringLiteral("2024-03-05"));
    EXPECT_EQ(FormatShortTime(QTime(9, 5, 7), swedish), QStringLiteral("09:05"));
    EXPECT_EQ(FormatShortDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 5)), swedish),
              QStringLiteral("2024-03-05 09:05"));
}
