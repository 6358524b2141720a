/*
 * Checks the PIN rules behind the reset and change panels, and ClearCounters on an EEPROM_data
 * image. CheckPin2 opens the reset boxes only for four digits equal to the current PIN, and
 * enables reset only when a box is also checked. CheckPin opens the new-PIN fields for the right
 * current PIN, and allows the change only for four new digits, typed twice alike and unlike the
 * current one.
 */
#include "settings/PinRules.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PinRules, ResetPanel)
{
    struct Case {
        const char* typed;
        uint16_t current;
        bool anyChecked;
        bool boxes;
        bool reset;
    };
    const Case cases[] = {
        {"1234", 1234, true, true, true},
        {"1234", 1234, false, true, false}, // nothing chosen to reset
        {"123", 1234, true, false, false},  // three characters keep it shut even with a box checked
        {"0042", 42, true, true, true},     // leading zeros: compared as numbers
        {"12a4", 1234, true, false, false}, // letters never match
        {"+234", 234, true, false, false},
        {"4321", 1234, true, false, false},
        {"", 1234, true, false, false},
    };
    for (const Case& c : cases) {
        const ResetPanelState s = CheckPin2(QString::fromLatin1(c.typed), c.current, c.anyChecked);
        EXPECT_EQ(s.boxesEnabled, c.boxes) << c.typed;
        EXPECT_EQ(s.resetEnabled, c.reset) << c.typed;
    }
}

TEST(PinRules, ChangePanel)
{
    struct Case {
        const char* current;
        const char* fresh;
        const char* repeat;
        bool fields;
        bool change;
    };
    const Case cases[] = {
        {"1234", "5678", "5678", true, true},
        {"1234", "5678", "5679", true, false},  // repeated differently
        {"1234", "1234", "1234", true, false},  // same as the current PIN
        {"1234", "567", "567", true, false},    // too short
        {"1234", "56a8", "56a8", true, false},  // letters
        {"1235", "5678", "5678", false, false}, // wrong current PIN
        {"123", "5678", "5678", false, false},
        {"1234", "0000", "0000", true, true},
    };
    for (const Case& c : cases) {
        const ChangePanelState s =
            CheckPin(QString::fromLatin1(c.current), QString::fromLatin1(c.fresh), QString::fromLatin1(c.repeat), 1234);
        EXPECT_EQ(s.newFieldsEnabled, c.fields) << c.current << " " << c.fresh << " " << c.repeat;
        EXPECT_EQ(s.changeEnabled, c.change) << c.current << " " << c.fresh << " " << c.repeat;
    }
}

TEST(PinRules, ClearCountersTouchesOnlyTheChosenOnes)
{
    EEPROM_data ee;
    // Every byte starts as 0x11, so each cleared field shows as 0 and each untouched one still
    // differs from 0.
    std::memset(&ee, 0x11, sizeof ee);
    const EEPROM_data before = ee;
    // The middle choice clears only retardations: everything laid out before it compares equal,
    // and Trip and green_trip keep their values.
    ClearCounters(ee, {false, true, false});
    EXPECT_EQ(ee.retardations, 0);
    EXPECT_EQ(std::memcmp(&ee, &before, offsetof(EEPROM_data, retardations)), 0);
    EXPECT_EQ(ee.Trip, before.Trip);
    EXPECT_EQ(ee.green_trip, before.green_trip);
    // The first and third choices together zero Trip and the six float totals, while pin and
    // PersonalCamPos survive.
    ClearCounters(ee, {true, false, true});
    EXPECT_EQ(ee.Trip, 0);
    for (float v : {ee.green_trip_50, ee.over_trip_50, ee.timer_50, ee.green_trip, ee.over_trip, ee.timer})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(ee.pin, before.pin);
    EXPECT_EQ(ee.PersonalCamPos, before.PersonalCamPos);
}
