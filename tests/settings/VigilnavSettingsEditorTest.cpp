/*
 * Checks that the Vigilnav settings editor offers the controls each model and logger combination
 * calls for, writes an untouched record back byte for byte, and maps model-specific fields between
 * the record and its controls. Each test loads a record with Load, reads or changes controls
 * through Value, Set and Enabled, then writes the record back with Save.
 */
#include "QtPrinters.h"
#include "settings/VigilnavSettingsEditor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using V = VigilnavSettingsEditor;

CFG Record()
{
    CFG r;
    // Zeroing the whole record first also zeroes any padding, so the byte comparison after Save
    // sees only changes to fields.
    std::memset(&r, 0, sizeof r);
    r.ConfigBits.Data = 0x55;
    r.DisplayMode = 2;
    r.Brightness = 129;
    r.MemoryType = 5;
    r.CheckNumber = 0xDEADBEEF;
    r.Hi_Trigger = 80;
    r.Lo_Trigger = 73;
    r.TimeBeforeWarning = 12;
    r.AllowedOverspeed = 7;
    r.LoadedWithVer = 22;
    return r;
}

} // namespace

TEST(VigilnavSettingsEditor, ModelDecidesWhichControlsExist)
{
    struct Case {
        int model;
        bool logger;
        std::vector<int> present;
        std::vector<int> absent;
        int displayItems;
    };
    const Case cases[] = {
        {1, false, {V::IgnoreUnverified, V::Mph, V::SwitchOnVolts, V::SwitchOffVolts},
         {V::ShowSpeed, V::FixSignal, V::SpeedUnit, V::AutoBrightness, V::AllowedOverspeed, V::LogbookOn}, 6},
        {2, true, {V::IgnoreUnverified, V::Mph, V::LogbookOn},
         {V::SwitchOnVolts, V::ShowSpeed, V::AllowedOverspeed}, 6},
        {3, false, {V::ShowSpeed, V::FixSignal, V::SpeedUnit, V::AutoBrightness, V::AllowedOverspeed},
         {V::IgnoreUnverified, V::Mph, V::SwitchOnVolts, V::LogbookOn}, 6},
        {3, true, {V::LogbookOn}, {}, 7},
        {0, false, {V::ShowSpeed}, {V::Mph}, 6}, // any other model is handled as model 3
    };
    for (const Case& c : cases) {
        V editor;
        editor.Load(Record(), c.model, c.logger);
        for (int id : c.present)
            EXPECT_TRUE(editor.Present(id)) << c.model << " " << id;
        for (int id : c.absent)
            EXPECT_FALSE(editor.Present(id)) << c.model << " " << id;
        // Model 3 with a logger offers one display mode more than the other cases.
        EXPECT_EQ(editor.Info(V::DisplayMode).items.size(), c.displayItems) << c.model;
    }
}

TEST(VigilnavSettingsEditor, UntouchedRecordIsWrittenBackAsItWas)
{
    for (int model : {1, 3}) {
        CFG r = Record();
        // Bit 7 clear: models 1 and 2 write it from a box they never load.
        r.ConfigBits.Data &= 0x7F;
        const CFG before = r;
        V editor;
        editor.Load(r, model, false);
        editor.Save(r);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << model;
    }
}

TEST(VigilnavSettingsEditor, Model3SpeedUnitAndAutomaticBrightness)
{
    CFG r = Record();
    // For model 3 the test treats bit 0 of Hi_Trigger as the knots choice, which the editor shows
    // as speed unit 2.
    r.Hi_Trigger = 0x01; // knots
    V editor;
    editor.Load(r, 3, true);
    EXPECT_EQ(editor.Value(V::SpeedUnit), 2);
    ASSERT_TRUE(editor.Set(V::SpeedUnit, 1));
    ASSERT_TRUE(editor.Set(V::AutoBrightness, 1));
    EXPECT_FALSE(editor.Enabled(V::Brightness));
    ASSERT_TRUE(editor.Set(V::LogbookOn, 0));
    editor.Save(r);
    EXPECT_TRUE(r.ConfigBits.Get(VIGILNAV_CONFIGBITS::SpeedMph));
    EXPECT_EQ(r.Hi_Trigger & 0x01, 0);
    // The logbook bit is set when the logbook is switched off.
    EXPECT_EQ(r.Hi_Trigger & 0x02, 0x02); // logbook off
    // Automatic brightness is saved as a brightness of 0.
    EXPECT_EQ(r.Brightness, 0);
}

TEST(VigilnavSettingsEditor, Model1VoltagesAndTheirRange)
{
    CFG r = Record();
    V editor;
    editor.Load(r, 1, false);
    EXPECT_NEAR(editor.Value(V::SwitchOnVolts), 11.979, 0.001);
    // 31 V is above the accepted range, so Set refuses it.
    EXPECT_FALSE(editor.Set(V::SwitchOnVolts, 31));
    ASSERT_TRUE(editor.Set(V::SwitchOnVolts, 13.0));
    editor.Save(r);
    EXPECT_EQ(r.Hi_Trigger, 87); // 13.0 / 0.1497 = 86.8
    // Only the switch-on voltage was changed, so the switch-off trigger keeps its value.
    EXPECT_EQ(r.Lo_Trigger, 73);
}
