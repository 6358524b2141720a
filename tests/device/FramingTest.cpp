/*
 * Checks that a NAK whose error-flag query returns 0x11, read without clearing errors, fails with
 * Error -8 and the text for flag bits 0 and 4.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(PelkorAcknowledge, NakWithFlagsThenAck)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open());
    dev.EnterCommandMode();
    auto& d = *dev.device;
    dev.emulator.NakCommand(1, 0x11);
    d.AddPelkorCommand('a');
    ASSERT_TRUE(d.SendCommand());
    ASSERT_EQ(d.ReceiveData(6), 6);
    EXPECT_FALSE(d.GetPelkorAckNack(true, false, true, 0));
    EXPECT_EQ(d.Error, -8);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Flashminnet svarar ej i tid Ingen kontakt med eeprom "));
}
