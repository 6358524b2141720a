/*
 * Tests ResetCountersOrChangePin on the demo Pelkor. The PIN dialog is answered through
 * ScriptedInteraction, and results are read back from the device's settings memory and the logged
 * lines. The cases cover resetting chosen counters, changing the PIN, replacing an unusable PIN
 * before the dialog, and refusing when settings reads come back corrupt.
 */
#include "DemoPelkor.h"
#include "QtPrinters.h"
#include "RecordingSink.h"
#include "ScriptedInteraction.h"
#include "flows/CounterResetFlow.h"

#include <gtest/gtest.h>

TEST(CounterResetFlow, ResetsOnlyTheChosenCountersAndSaves)
{
    DemoPelkor dev;
    // Nonzero counters and a non-factory PIN let the test tell cleared fields from kept ones.
    dev.Change([](EEPROM_data& ee) {
        ee.Trip = 5000;
        ee.retardations = 9;
        ee.green_trip = 100;
        ee.pin = 4321;
    });
    RecordingSink log;
    ScriptedInteraction ask;
    ask.pinDialog.action = PinDialogResult::Action::ResetCounters;
    ask.pinDialog.trip = true;
    ask.pinDialog.speedStatistics = true;
    // Only the chosen groups are cleared: Trip and green_trip drop to zero, while retardations and
    // the PIN keep their values.
    ASSERT_TRUE(ResetCountersOrChangePin(*dev.device, log, ask)) << log.lines.join(QLatin1Char('\n')).toStdString();
    // The dialog is set up with the PIN read from the device.
    EXPECT_EQ(ask.pinDialogSetup->currentPin, 4321);
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Söker efter enhet..."), QStringLiteral("Nollställer trippmätare"),
                                      QStringLiteral("Nollställer hastighetsstatistik"),
                                      QStringLiteral("Önskad nollställning genomförd."), QStringLiteral("Klar!")}));
    const EEPROM_data after = dev.Settings();
    EXPECT_EQ(after.Trip, 0);
    EXPECT_EQ(after.green_trip, 0);
    EXPECT_EQ(after.retardations, 9);
    EXPECT_EQ(after.pin, 4321);
}

TEST(CounterResetFlow, UnusablePinBecomesTheFactoryPinBeforeTheDialog)
{
    DemoPelkor dev;
    // The flow does not accept 12000: it writes the factory PIN to the device and offers that PIN
    // in the dialog.
    dev.Change([](EEPROM_data& ee) { ee.pin = 12000; });
    RecordingSink log;
    ScriptedInteraction ask; // closes the dialog with "Avsluta"
    // The default scripted answer closes the dialog, so the flow returns false after the factory
    // PIN has already been saved.
    EXPECT_FALSE(ResetCountersOrChangePin(*dev.device, log, ask));
    EXPECT_EQ(dev.Settings().pin, DemoPelkor::FactoryPin);
    EXPECT_EQ(ask.pinDialogSetup->currentPin, DemoPelkor::FactoryPin);
    EXPECT_EQ(ask.pinDialogSetup->factoryPin, std::optional<uint16_t>(DemoPelkor::FactoryPin));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Klar!"));
}

TEST(CounterResetFlow, ChangesThePin)
{
    DemoPelkor dev;
    RecordingSink log;
    ScriptedInteraction ask;
    ask.pinDialog.action = PinDialogResult::Action::ChangePin;
    ask.pinDialog.newPin = 42;
    ASSERT_TRUE(ResetCountersOrChangePin(*dev.device, log, ask));
    EXPECT_EQ(dev.Settings().pin, 42);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Pinkod ändrad utan fel")));
}

TEST(CounterResetFlow, RefusesWhatItCannotTrust)
{
    DemoPelkor dev;
    // Only reads after the attach are corrupted, so the device is found, but its settings fail the
    // checksum and the dialog is never set up.
    dev.CorruptSettingsReadsAfterAttach();
    RecordingSink log;
    ScriptedInteraction ask;
    EXPECT_FALSE(ResetCountersOrChangePin(*dev.device, log, ask));
    EXPECT_EQ(log.lines.last(), QStringLiteral("FEL: Kunde inte läsa ut enhetens eeprom."));
    EXPECT_FALSE(ask.pinDialogSetup.has_value());
}
