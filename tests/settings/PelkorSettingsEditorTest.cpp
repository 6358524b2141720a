/*
 * Exercises PelkorSettingsEditor as the window and command line use it: an EEPROM_data image is
 * loaded with UpdateFormWithSettings, controls are read with Value and changed with Set, and
 * UpdatePelkorEEWithSettings writes them back over an image. The tests check that an untouched
 * save keeps every byte, how colour schemes, units, delays and volts convert, the serial-rate and
 * logging-guard rules behind SaveRuleRefusal and SaveAllowed, the PIN callback that gates
 * protected changes, which controls and pages are enabled, and how ApplySettings takes
 * command-line assignments and words its refusals.
 */
#include "FactoryImage.h"
#include "QtPrinters.h"
#include "settings/FactorySettings.h"
#include "settings/PelkorSettingsEditor.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using P = PelkorSettingsEditor;

// Loads an image the way UpdateFormWithSettings takes it. rate is the receiver's update interval
// in milliseconds, and baud is its measured serial rate in bit/s. info is the receiver's
// identification text, and its version decides which rates may be offered.
P Loaded(const EEPROM_data& ee, bool wifi = false, int32_t baud = 9600, int32_t rate = 1000,
         const QString& info = QStringLiteral("AXN_2.31 3333 "))
{
    P editor;
    editor.UpdateFormWithSettings(ee, true, true, wifi, rate, baud, info);
    return editor;
}

} // namespace

TEST(PelkorSettingsEditor, SavingUntouchedKeepsEveryByte)
{
    EEPROM_data ee = FactoryImage();
    // Bits and bytes no control covers, and an own colour scheme with a silenced row.
    ee.flags0.Data = 0xA5;
    ee.X_YellowLimit = 7;
    ee.Marginal = 9;
    ee.flags8.Data |= 0x03;
    ee.SpeedLimits[3] = {-3, 11};
    ee.flags6.Data = 0x10;
    ee.reserved5[0] = 0x5A;
    const EEPROM_data before = ee;
    // A save from an untouched editor must leave every byte as loaded, these odd ones included;
    // memcmp over the whole struct would also catch a stray write into reserved bytes.
    Loaded(ee).UpdatePelkorEEWithSettings(ee);
    EXPECT_EQ(std::memcmp(&ee, &before, sizeof ee), 0);
}

TEST(PelkorSettingsEditor, ColourSchemeAndUnitRules)
{
    EEPROM_data ee = FactoryImage();
    // Rows 0 and 1 at {6, 20} and rows 2 to 9 at {6, 30} match the sport preset, so the scheme
    // loads as index 2 rather than as the own scheme.
    ee.SpeedLimits[0] = {6, 20};
    ee.SpeedLimits[1] = {6, 20};
    for (int row = 2; row < 10; ++row)
        ee.SpeedLimits[row] = {6, 30};
    EXPECT_EQ(Loaded(ee).Value(P::Scheme), 2); // sport
    ee.flags6.Data = 0x08;                    // the same table with row 3's speeding sound off
    P editor = Loaded(ee);
    // A silenced row belongs to no preset, so the same thresholds now load as OwnScheme, and that
    // row's sound control shows 0.
    EXPECT_EQ(editor.Value(P::Scheme), P::OwnScheme);
    EXPECT_EQ(editor.Value(P::OwnSound0 + 3), 0);

    // Choosing a preset writes its rows and lets every speeding sound play again.
    ASSERT_TRUE(editor.Set(P::Scheme, 0));
    editor.UpdatePelkorEEWithSettings(ee);
    EXPECT_EQ(ee.SpeedLimits[9].Yellow, -5);
    EXPECT_EQ(ee.SpeedLimits[9].Red, 0);
    EXPECT_EQ(ee.flags6.Data, 0);

    // Minutes per kilometre goes with the decimal, whatever the decimal box says.
    ASSERT_TRUE(editor.Set(P::OneDecimal, 0));
    ASSERT_TRUE(editor.Set(P::SpeedUnit, 4));
    editor.UpdatePelkorEEWithSettings(ee);
    EXPECT_TRUE(ee.flags.Get(FLAGS_TYPE::OneDecimal));
    EXPECT_EQ(ee.SpeedDistanceUnit.Get(SPEEDDISTANCE_TYPE::SpeedUnit), 4);
}

// Values are shown in display units. The factory delay byte reads as about 2009.77 ms, and the
// factory TriggerVolt reads as 4.0 V.
TEST(PelkorSettingsEditor, DelaysAndVoltsAreShownInTheirUnitsAndStoredRounded)
{
    EEPROM_data ee = FactoryImage();
    P editor = Loaded(ee);
    EXPECT_NEAR(editor.Value(P::NewLimitMs), 2009.77, 0.01);
    EXPECT_DOUBLE_EQ(editor.Value(P::TriggerVolt), 4.0);
    // NewLimitMs stays disabled until AlwaysShowNewLimit is on, so without this step the delay's
    // Set would be refused.
    ASSERT_TRUE(editor.Set(P::AlwaysShowNewLimit, 1));
    ASSERT_TRUE(editor.Set(P::NewLimitMs, 2000));
    // At 0.2 V per stored step (24 stands for 4.8 V below), 12.6 V is stored as 63, and 2000 ms is
    // stored rounded to 46.
    ASSERT_TRUE(editor.Set(P::TriggerVolt, 12.6));
    editor.UpdatePelkorEEWithSettings(ee);
    EXPECT_EQ(ee.NewIsaSpeedDisplayDelay, 46);
    EXPECT_EQ(ee.TriggerVolt, 63);
}

// Calls SaveRuleRefusal directly, without an editor; a case counts as allowed when no reason comes
// back.
TEST(PelkorSettingsEditor, SaveRuleMatrix)
{
    // Each index says whether a serial rate is offered: indices 0 to 4 are 9600, 19200, 38400,
    // 57600 and 115200 bit/s, as the case names use them. Without WiFi only 9600, 38400 and 57600
    // remain, and the AXN 1.10 receiver keeps only 9600 and 38400.
    const std::array<bool, 5> all{true, true, true, true, true};
    const std::array<bool, 5> noWifi{true, false, true, true, false};
    const std::array<bool, 5> axn{true, false, true, false, false};
    struct Case {
        const char* what;
        SaveRuleInput in;
        bool allowed;
    };
    // Arguments are WiFi presence, WiFi rate index, serial rate index, update index (1 to 4 for 1,
    // 2, 5 and 10 Hz, -1 for none), the two offer arrays, logging volts, metres and seconds, and
    // the receiver's present bit/s. The defaults pass the logging guard.
    const auto with = [](bool wifi, int wifiRate, int baud, int rate, std::array<bool, 5> bauds,
                         std::array<bool, 5> rates, double v = 12, double m = 100, double s = 30, int32_t present = 9600) {
        return SaveRuleInput{wifi, wifiRate, baud, rate, bauds, rates, v, m, s, present};
    };
    // The guard is refused only when all three values are below 5.0 V, 50 m and 10 s; reaching any
    // one limit is enough. Among the offered rates, 2 Hz needs at least 19200 bit/s and 10 Hz
    // needs 57600.
    const Case cases[] = {
        {"plain 9600 1 Hz", with(false, 0, 0, 1, noWifi, all), true},
        {"19200 without wifi", with(false, 0, 1, 1, noWifi, all), false},
        {"115200 without wifi", with(false, 0, 4, 1, noWifi, all), false},
        {"19200 with wifi", with(true, 4, 1, 1, all, all), true},
        {"wifi without a wifi rate", with(true, -1, 0, 1, all, all), false},
        {"no gnss rate chosen", with(false, 0, -1, -1, noWifi, all), true},
        // No serial rate selected keeps the receiver's own: enough for 1 Hz even at 4800 bit/s.
        {"1 Hz, no rate selected, receiver at 4800", with(false, 0, -1, 1, noWifi, all, 12, 100, 30, 4800), true},
        {"2 Hz, no rate selected, receiver at 4800", with(false, 0, -1, 2, noWifi, all, 12, 100, 30, 4800), false},
        {"2 Hz, no rate selected, receiver at 19200", with(false, 0, -1, 2, noWifi, all, 12, 100, 30, 19200), true},
        {"2 Hz needs 19200", with(false, 0, 0, 2, noWifi, all), false},
        {"2 Hz at 38400", with(false, 0, 2, 2, noWifi, all), true},
        {"5 Hz at 38400", with(false, 0, 2, 3, noWifi, all), true},
        {"10 Hz at 38400", with(false, 0, 2, 4, noWifi, all), false},
        {"10 Hz at 57600", with(false, 0, 3, 4, noWifi, all), true},
        {"AXN 1.10 57600", with(false, 0, 3, 1, axn, {true, true, true, true, false}), false},
        {"AXN 1.10 10 Hz", with(false, 0, 2, 4, axn, {true, true, true, true, false}), false},
        {"guard all low", with(false, 0, 0, 1, noWifi, all, 4.8, 40, 8), false},
        {"guard volts at limit", with(false, 0, 0, 1, noWifi, all, 5.0, 40, 8), true},
        {"guard metres at limit", with(false, 0, 0, 1, noWifi, all, 4.8, 50, 8), true},
        {"guard seconds at limit", with(false, 0, 0, 1, noWifi, all, 4.8, 40, 10), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!SaveRuleRefusal(c.in).has_value(), c.allowed) << c.what;
}

TEST(PelkorSettingsEditor, ReceiverRatesFromTheDeviceAndTheWantedRates)
{
    // No WiFi, receiver at 19200: shown selected, and saving waits for an allowed rate.
    P editor = Loaded(FactoryImage(), false, 19200, 1000);
    // Without WiFi the measured 19200 bit/s maps to index 1 and is shown. It is not an offered
    // rate, though, so saving waits until another rate is chosen.
    EXPECT_EQ(editor.Value(P::GpsRate), 1);
    EXPECT_FALSE(editor.SaveAllowed());
    ASSERT_TRUE(editor.Set(P::GpsRate, 2));
    EXPECT_TRUE(editor.SaveAllowed());
    // 5 Hz at 38400 bit/s is allowed, so the wanted receiver values follow: 38400 bit/s and a 200
    // ms interval.
    ASSERT_TRUE(editor.Set(P::GpsUpdate, 3));
    EXPECT_EQ(editor.Wanted_GpsBaud, 38400);
    EXPECT_EQ(editor.Wanted_GpsRate, 200);
    // 10 Hz needs 57600 bit/s, more than the chosen 38400, so the state is refused and the wanted
    // values are not updated.
    ASSERT_TRUE(editor.Set(P::GpsUpdate, 4));
    EXPECT_FALSE(editor.SaveAllowed());
    EXPECT_EQ(editor.Wanted_GpsRate, 200); // kept from the last allowed state

    // With WiFi the serial-rate index comes from the image, whatever the measured rate.
    EEPROM_data ee = FactoryImage();
    // The image holds index 4 (115200) for the receiver and 2 for the WiFi module, and the 500 ms
    // interval loads as update index 2.
    ee.gps_baud = 4;
    ee.wifi_baud = 2;
    P wifi = Loaded(ee, true, 9600, 500);
    EXPECT_EQ(wifi.Value(P::GpsRate), 4);
    EXPECT_EQ(wifi.Value(P::WifiRate), 2);
    EXPECT_EQ(wifi.Value(P::GpsUpdate), 2);
    EXPECT_TRUE(wifi.SaveAllowed());
    EXPECT_EQ(wifi.Wanted_GpsBaud, 115200);

    // This receiver version offers fewer rates, and index 3 (57600) is not among them.
    P axn = Loaded(FactoryImage(), false, 9600, 1000, QStringLiteral("AXN_1.10 0003 "));
    ASSERT_TRUE(axn.Set(P::GpsRate, 3));
    EXPECT_FALSE(axn.SaveAllowed());

    // Nothing selected (an erased byte on a WiFi device, a receiver at 4800 bit/s): saving is
    // allowed and the receiver keeps the rate it runs at.
    ee.gps_baud = 0xFF;
    // 0xFF is not a valid index, so no rate is selected. The wanted values fall back to the
    // measured 38400 bit/s and the given 1000 ms.
    P erased = Loaded(ee, true, 38400, 1000);
    EXPECT_EQ(erased.Value(P::GpsRate), NoSelection);
    EXPECT_TRUE(erased.SaveAllowed()) << erased.SaveRefusal()->toStdString();
    EXPECT_EQ(erased.Wanted_GpsBaud, 38400);
    EXPECT_EQ(erased.Wanted_GpsRate, 1000);
    P slow = Loaded(FactoryImage(), false, 4800, 1000);
    EXPECT_EQ(slow.Value(P::GpsRate), NoSelection);
    EXPECT_TRUE(slow.SaveAllowed());
    EXPECT_EQ(slow.Wanted_GpsBaud, 4800);
    ASSERT_TRUE(slow.Set(P::GpsUpdate, 2));
    EXPECT_FALSE(slow.SaveAllowed()); // 500 ms needs 19200
    ASSERT_TRUE(slow.Set(P::GpsRate, 2));
    EXPECT_TRUE(slow.SaveAllowed());
    EXPECT_EQ(slow.Wanted_GpsBaud, 38400);
    EXPECT_EQ(slow.Wanted_GpsRate, 500);
}

TEST(PelkorSettingsEditor, LowLoggingGuardIsShownAsTheSafeValues)
{
    EEPROM_data ee = FactoryImage();
    ee.TriggerVolt = 24; // 4.8 V
    ee.MinLogMoving = 40;
    ee.SecondsTriggerLogger = 8;
    P editor = Loaded(ee);
    // The image has all three guard values low, which a save would refuse. The editor instead
    // shows 0 metres and 30 seconds, and with 30 s the guard passes.
    EXPECT_EQ(editor.Value(P::MinLogMoving), 0);
    EXPECT_EQ(editor.Value(P::SecondsTriggerLogger), 30);
    EXPECT_TRUE(editor.SaveAllowed());
    // 9 s brings the seconds under 10 again while the volts stay at 4.8 and the metres at 0, so
    // all three are low and saving is refused.
    ASSERT_TRUE(editor.Set(P::SecondsTriggerLogger, 9));
    EXPECT_FALSE(editor.SaveAllowed());
}

TEST(PelkorSettingsEditor, LogbookProtectionAndStandardSettingsNeedThePin)
{
    EEPROM_data ee = FactoryImage();
    ee.flags8.Set(FLAGS8_TYPE::LogNeedsPin, true);
    ee.pin = 4321;
    P editor = Loaded(ee);
    std::vector<int32_t> asked;
    bool pinRight = false;
    int standard = 0;
    // VerifyPin receives the image's stored PIN. The test records each call and answers with
    // pinRight.
    editor.VerifyPin = [&](int32_t pin) {
        asked.push_back(pin);
        return pinRight;
    };
    // StandardSettings runs only after the PIN check passes, so the counter shows whether it ran.
    editor.StandardSettings = [&](P&) { ++standard; };

    ASSERT_TRUE(editor.Set(P::MaxSpeed, 80));
    EXPECT_FALSE(editor.Set(P::LogNeedsPin, 0));
    EXPECT_EQ(editor.Value(P::LogNeedsPin), 1);
    EXPECT_FALSE(editor.RequestStandardSettings());
    EXPECT_EQ(standard, 0);
    EXPECT_EQ(editor.Value(P::MaxSpeed), 80); // a wrong PIN leaves every control as it was
    // Each of the two refused actions asked exactly once, both times with the stored PIN 4321.
    EXPECT_EQ(asked, (std::vector<int32_t>{4321, 4321}));

    pinRight = true;
    EXPECT_TRUE(editor.Set(P::LogNeedsPin, 0));
    EXPECT_TRUE(editor.RequestStandardSettings());
    EXPECT_EQ(standard, 1);

    // Without protection nothing is asked.
    P open = Loaded(FactoryImage());
    // Any call to VerifyPin fails the test, which shows that an unprotected image never asks.
    open.VerifyPin = [&](int32_t) -> bool { ADD_FAILURE() << "asked for a PIN"; return false; };
    EXPECT_TRUE(open.Set(P::LogNeedsPin, 1));
    EXPECT_TRUE(open.Set(P::LogNeedsPin, 0));
}

TEST(PelkorSettingsEditor, EnablingFollowsTheBoxesAndTabs)
{
    P editor = Loaded(FactoryImage());
    // Set refuses a disabled control, and the delay stays disabled while AlwaysShowNewLimit is
    // off.
    EXPECT_FALSE(editor.Enabled(P::NewLimitMs));
    EXPECT_FALSE(editor.Set(P::NewLimitMs, 3000));
    ASSERT_TRUE(editor.Set(P::AlwaysShowNewLimit, 1));
    EXPECT_TRUE(editor.Set(P::NewLimitMs, 3000));
    EXPECT_TRUE(editor.Enabled(P::OverSpeed)); // the camera speeding sound is on at the factory
    EXPECT_FALSE(editor.Enabled(P::TripTypeReminder)); // automatic logging
    // LookAhead is read-only, and 256 is refused for MaxSpeed.
    EXPECT_FALSE(editor.Set(P::LookAhead, 1));
    EXPECT_FALSE(editor.Set(P::MaxSpeed, 256));

    P noCam;
    // With camera and logbook support turned off, the page list shrinks to the four shown.
    noCam.UpdateFormWithSettings(FactoryImage(), false, false, false, 1000, 9600, QString());
    EXPECT_EQ(noCam.Pages(), (QStringList{QStringLiteral("Generellt"), QStringLiteral("ISA"),
                                          QStringLiteral("Ljudinställningar"), QStringLiteral("GPS/GNSS")}));
    QString why;
    // CamSeconds sits on an absent page, so Set refuses it and fills in the optional reason.
    EXPECT_FALSE(noCam.Set(P::CamSeconds, 20, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(SettingsText, NamesAndValuesAsTheCommandLineGivesThem)
{
    P editor = Loaded(FactoryImage());
    // The refusal of one "name=value" of the command line; nothing when it went in.
    const auto apply = [&editor](const char* text) {
        // ArgumentAssignments turns the text into one assignment. ApplySettings with
        // Unchangeable::Refuse then refuses, rather than skips, what the device cannot change.
        return ApplySettings(editor, ArgumentAssignments({QString::fromUtf8(text)}), Unchangeable::Refuse).refusal;
    };
    EXPECT_EQ(apply("Hel och halvtimmes signal=ja"), std::nullopt);
    EXPECT_EQ(editor.Value(P::HalfHourSignal), 1);
    // A name holding "=" of its own.
    EXPECT_EQ(apply("Ange fordonets högsta tillåtna hastighet i km/t. 0=Ingen övre hastighetsgräns, 80=För släp eller "
                    "tung lastbil = 80"),
              std::nullopt);
    EXPECT_EQ(editor.Value(P::MaxSpeed), 80);
    // Choices are given by their item text, and mph is index 3 of the speed units.
    EXPECT_EQ(apply("Hastighets enhet=mph"), std::nullopt);
    EXPECT_EQ(editor.Value(P::SpeedUnit), 3);
    EXPECT_EQ(apply("Uppdateringsfrekvens=5Hz (200ms)"), std::nullopt);
    EXPECT_FALSE(editor.SaveAllowed()); // 200 ms needs 38400

    // Each pair holds an assignment and a piece its refusal must contain. The cases cover an
    // unknown name, a value that fits no yes/no or choice control, 61 against the 1 to 60 range,
    // the read-only LookAhead, and a WiFi rate on a device loaded without WiFi.
    const std::pair<const char*, const char*> refused[] = {
        {"Okänd sak=ja", "okänd inställning: Okänd sak"},
        {"Hel och halvtimmes signal=kanske", "kan inte vara \"kanske\""},
        {"Hastighets enhet=furlongs", "kan inte vara"},
        {"Tid i minuter som fordonet måste stå still innan en loggpunkt skapas i körjournalen (default 10 minuter)=61",
         "tar värden från 1 till 60"},
        {"Se framåt, beräknar fordonets kommande position för att snabbare informera om hastighetsändringar=ja",
         "går inte att ändra"},
        {"Överföringshastighet till WiFi modulen=9600", "finns inte för den här enheten"},
    };
    for (const auto& [text, reason] : refused) {
        const std::optional<QString> why = apply(text);
        ASSERT_TRUE(why.has_value()) << text;
        EXPECT_TRUE(why->contains(QString::fromUtf8(reason))) << why->toStdString();
    }
}
