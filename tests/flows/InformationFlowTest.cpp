#include "DemoPelkor.h"
#include "QtPrinters.h"
#include "RecordingSink.h"
#include "flows/InformationFlow.h"

#include <gtest/gtest.h>

TEST(InformationFlow, DemoPelkorReadOutEndToEnd)
{
    DemoPelkor dev;
    RecordingSink log;
    const std::vector<uint8_t> before = dev.Eeprom();
    ASSERT_TRUE(ShowDeviceInformation(*dev.device, log)) << log.lines.join(QLatin1Char('\n')).toStdString();
    const QStringList& lines = log.lines;
    EXPECT_EQ(lines.first(), QStringLiteral("Söker efter enhet..."));
    EXPECT_EQ(lines.last(), QStringLiteral("Klart!"));
    const QString text = lines.join(QLatin1Char('\n'));
    for (const char* expected : {"ID nummer: 0000DE3000C0FFEE", "Typ av Flashminne: 128Mbit", "Ledigt minne (bytes): ",
                                 "Antal poster i körjournal: ", "Aktuell hastighetsgräns: ",
                                 "Antal egna kamerapositioner: 3", "Reserverat för egna positioner, antal: ",
                                 "Övriga kamerapositioner, antal: "})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(dev.Eeprom(), before); // nothing written
    EXPECT_FALSE(dev.device->IsConnected);
}

TEST(InformationFlow, WrongChecksumEndsBeforeAnyFact)
{
    DemoPelkor dev;
    dev.CorruptSettingsReadsAfterAttach();
    RecordingSink log;
    EXPECT_FALSE(ShowDeviceInformation(*dev.device, log));
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Söker efter enhet..."),
                                      QStringLiteral("Minst en kontrollsiffra i EEPROM-minnet är felaktigt, prova att "
                                                     "ladda om databasen på nytt, eller spara inställningarna på nytt")}));
    EXPECT_FALSE(dev.device->IsConnected);
}

TEST(InformationFlow, NoDevice)
{
    DemoPelkor dev;
    dev.emulator.Unplug();
    RecordingSink log;
    EXPECT_FALSE(ShowDeviceInformation(*dev.device, log));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Kan ej hitta enheten..."));
}
