/*
 * Tests the readout builders. PelkorInformationLines and VigilnavInformationLines turn an EEPROM
 * image and device facts into localized text lines, PersonalPositionLines sums up the stored
 * camera positions, and ReadoutJson gives the same facts as JSON with null where a value is
 * missing. A ReadoutStyle carries the locale, the time zone and a fixed "today", so relative dates
 * and summer-time shifts come out the same on any computer. The fixtures below are the baseline
 * that each test changes.
 */
#include "QtPrinters.h"
#include "settings/FactorySettings.h"
#include "settings/InformationJson.h"
#include "settings/InformationLines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Today matches the database date in Image(), so the baseline reads "idag". Day 19 reads "igår"
// and day 8 reads "för 12 dagar sedan".
const QDate Today(2026, 3, 20);

ReadoutStyle Swedish()
{
    // The Stockholm zone turns the stored 12:00 UTC on 2025-06-01 into 14:00 summer time.
    return {QLocale(QLocale::Swedish, QLocale::Sweden), QTimeZone("Europe/Stockholm"), Today};
}

EEPROM_data Image()
{
    EEPROM_data ee;
    std::memset(&ee, 0, sizeof ee);
    ee.lat = 57.419315f;
    ee.lon = 11.5798f;
    ee.SpeedType = 4;
    ee.Year = 25;
    ee.Month = 6;
    ee.Day = 1;
    ee.Hour = 12;
    // Trip 12345 shows as "12,35km", and LogTrip 4500 as "4,50km".
    ee.Trip = 12345.0f;
    ee.LogTrip = 4500.0f;
    ee.retardations = 3;
    ee.LoggerCount = 7;
    // Together with BL_VerLo this reads as version 6.2; the set bit 6 does not show in the text.
    ee.BL_VerHi = 6 | (1 << 6);
    ee.BL_VerLo = 2;
    ee.DB_Year = 26;
    ee.DB_Month = 3;
    ee.DB_Day = 20;
    // These give 100 / (300 + 100) = 25% on roads up to 50, 100 / (900 + 100) = 10% on faster
    // roads, and 200 / 1400 = 14.29% overall.
    ee.green_trip_50 = 300;
    ee.over_trip_50 = 100;
    ee.green_trip = 900;
    ee.over_trip = 100;
    return ee;
}

PelkorFacts Facts()
{
    PelkorFacts f;
    f.identity.h = 0x0012345678ABCDEFull;
    f.identity.Year = 2019;
    f.identity.Month = 5;
    f.identity.Day = 20;
    f.identity.Hour = 14;
    f.identity.Minute = 3;
    // configLo 0x01 shows as "64Mbit". A flashsize of 1000 with 250 free gives 75% used.
    f.configLo = 0x01;
    f.flashsize = 1000;
    f.freeMemory = 250;
    f.isLogger = true;
    // Any speed code gives 50 km/h, so SpeedType 4 shows as "50km/t".
    f.speedLimit = [](uint16_t) { return std::optional<int>(50); };
    return f;
}

// A Vigilnav with a drive log of 10 records in room for 100, last seen on 2025-06-01 at 12:00.
VigilnavFacts VigilnavLogger()
{
    VigilnavFacts f;
    f.identity.HardWare = 0x45;
    f.identity.CheckSum = 0xBEEF;
    f.identity.Year = 2018;
    f.identity.Month = 4;
    f.identity.Day = 2;
    f.memoryType = QStringLiteral("AT45DB041");
    // 540672 bytes times 8, divided by 1024, gives the "4224kbit" line.
    f.flashsize = 540672;
    f.eeprom.LastLat = 57.5f;
    f.eeprom.LastLon = 12.25f;
    f.eeprom.LastYear = 25;
    f.eeprom.LastMonth = 6;
    f.eeprom.LastDay = 1;
    f.eeprom.LastHour = 12;
    // 100 - 10 = 90 records left for the log.
    f.eeprom.NumLog = 10;
    f.eeprom.MaxLog = 100;
    // TripLog 1234.6 shows as "1,235km" and TripDisp 99 as "0,099km": thousandths, with three
    // decimals.
    f.eeprom.TripLog = 1234.6f;
    f.eeprom.TripDisp = 99.0f;
    f.isLogger = true;
    return f;
}

// A Vigilnav's personal positions: 640 records used of room for 1000.
PersonalPositionFacts VigilnavPositions()
{
    PersonalPositionFacts f;
    f.isPelkor = false;
    f.vigilnavCapacity = 1000;
    // 1000 - 640 = 360 places left for personal positions.
    f.vigilnavUsed = 640;
    return f;
}

} // namespace

TEST(InformationLines, PelkorReadoutInOrderInSwedish)
{
    const QStringList expected{
        QStringLiteral("ID nummer: 0012345678ABCDEF"),
        QStringLiteral("Tillverkningsdatum: 2019-05-20 14:03"),
        QStringLiteral("Typ av Flashminne: 64Mbit"),
        QStringLiteral("Använt minne i procent: 75,00%"),
        QStringLiteral("Ledigt minne (bytes): 250"),
        QStringLiteral("Senast kända koordinat (lat/lon): 57,41932 11,57980"),
        QStringLiteral("Trippmätare: 12,35km"),
        // Stored in UTC, shown in the computer's time (summer time in Sweden).
        QStringLiteral("Datum/Tid sista punkt: 2025-06-01 14:00"),
        QStringLiteral("Trippmätare för senaste resan i körjournalen: 4,50km"),
        QStringLiteral("Antal poster i körjournal: 7"),
        QStringLiteral("Aktuell hastighetsgräns: 50km/t, Hastighetskod 0x0004"),
        QStringLiteral("Antal inbromsningar över 0.3g: 3"),
        QStringLiteral("Databasen uppdaterades idag med PelkorLoader 6.2"),
        QStringLiteral("Procentandel av körsträcka på 50-väg eller lägre som är över tillåten hastighet: 25,00%"),
        QStringLiteral("Procentandel av körsträcka på vägar med högre hastighet än 50 som är över tillåten hastighet: "
                       "10,00%"),
        QStringLiteral("Procentandel av körsträcka som är över tillåten hastighet: 14,29%"),
    };
    // The lines come in exactly this order, with decimal commas from the Swedish locale.
    EXPECT_EQ(PelkorInformationLines(Image(), Facts(), Swedish()), expected);
}

TEST(InformationLines, LinesLeftOutOrChangedByTheirConditions)
{
    // An empty present or absent text skips that check, so a case can test only one of them.
    struct Case {
        const char* what;
        std::function<void(EEPROM_data&, PelkorFacts&)> change;
        QString present;
        QString absent;
    };
    const Case cases[] = {
        {"unknown speed code", [](EEPROM_data& ee, PelkorFacts&) { ee.SpeedType = 0xFFFF; },
         QStringLiteral("Aktuell hastighetsgräns: okänd"), QStringLiteral("Hastighetskod")},
        {"speed query failed", [](EEPROM_data&, PelkorFacts& f) { f.speedLimit = [](uint16_t) { return std::nullopt; }; },
         QStringLiteral("Aktuell hastighetsgräns: Fel vid läsning, Hastighetskod 0x0004"), QString()},
        {"no braking counter", [](EEPROM_data& ee, PelkorFacts&) { ee.retardations = 0xFFFF; }, QString(),
         QStringLiteral("inbromsningar")},
        {"database date of zeros", [](EEPROM_data& ee, PelkorFacts&) { ee.DB_Year = ee.DB_Month = ee.DB_Day = 0; },
         QString(), QStringLiteral("Databasen")},
        {"installed yesterday", [](EEPROM_data& ee, PelkorFacts&) { ee.DB_Day = 19; },
         QStringLiteral("Databasen uppdaterades igår med PelkorLoader 6.2"), QString()},
        {"installed 12 days ago", [](EEPROM_data& ee, PelkorFacts&) { ee.DB_Day = 8; },
         QStringLiteral("Databasen uppdaterades för 12 dagar sedan med PelkorLoader 6.2"), QString()},
        {"only the open-road statistics",
         [](EEPROM_data& ee, PelkorFacts&) { ee.green_trip_50 = ee.over_trip_50 = 0; },
         QStringLiteral("Procentandel av körsträcka på vägar med högre hastighet än 50 som är över tillåten hastighet: "
                        "10,00%"),
         QStringLiteral("Procentandel av körsträcka som är över")},
        {"logger with an empty log", [](EEPROM_data& ee, PelkorFacts&) { ee.LoggerCount = 0; },
         QStringLiteral("Trippmätare för senaste resan i körjournalen: 4,50km"), QStringLiteral("Antal poster")},
        {"no logger", [](EEPROM_data&, PelkorFacts& f) { f.isLogger = false; }, QString(),
         QStringLiteral("körjournal")},
        {"stored last point not a date", [](EEPROM_data& ee, PelkorFacts&) { ee.Month = 13; },
         QStringLiteral("Datum/Tid sista punkt: ogiltigt datum"), QString()},
    };
    for (const Case& c : cases) {
        EEPROM_data ee = Image();
        PelkorFacts facts = Facts();
        c.change(ee, facts);
        // Joining with newlines lets each check search the whole readout as one text.
        const QString text = PelkorInformationLines(ee, facts, Swedish()).join(QLatin1Char('\n'));
        if (!c.present.isEmpty()) {
            EXPECT_TRUE(text.contains(c.present)) << c.what << "\n" << text.toStdString();
        }
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(text.contains(c.absent)) << c.what << "\n" << text.toStdString();
        }
    }
}

TEST(InformationLines, VigilnavLinesNeedAnUpdateableUnitForItsMemory)
{
    VigilnavFacts facts = VigilnavLogger();
    const QStringList basic{
        QStringLiteral("Hårdvaru ID: 0x45"),
        QStringLiteral("Checksumma: 0xBEEF"),
        QStringLiteral("Typ av minne: AT45DB041"),
        QStringLiteral("Storlek på flashminne: 4224kbit"),
        QStringLiteral("Tillverkningsdatum: 2018-04-02 00:00"),
    };
    // Until the unit's firmware can be updated, only the identity lines appear. The manufacturing
    // time shows 00:00 because the identity gives no hour.
    EXPECT_EQ(VigilnavInformationLines(facts, Swedish()), basic);
    facts.isFirmwareUpdateable = true;
    const QStringList full = basic + QStringList{
        QStringLiteral("Senast kända koordinat, Latitude: 57,50000 Longitude: 12,25000"),
        // As stored: no time-zone conversion.
        QStringLiteral("Tidpunkt: 2025-06-01 12:00"),
        QStringLiteral("Antal körjournal poster: 10"),
        QStringLiteral("Antal lediga körjournal poster: 90"),
        QStringLiteral("Trippmätare, körjournal: 1,235km"),
        QStringLiteral("Trippmätare: 0,099km"),
    };
    EXPECT_EQ(VigilnavInformationLines(facts, Swedish()), full);
}

TEST(InformationLines, PersonalPositionSummary)
{
    PersonalPositionFacts pelkor;
    pelkor.positions = {QStringLiteral("en"), QStringLiteral("två")};
    pelkor.otherPositions = 500;
    pelkor.camArea.Start = 0x1000;
    // An area spanning 10 times 520 bytes with 502 records, plus two own positions, gives 18
    // reserved places and 500 others.
    pelkor.camArea.Stop = 0x1000 + 10 * 520 - 1;
    pelkor.camArea.Records = 502;
    EXPECT_EQ(PersonalPositionLines(pelkor),
              (QStringList{QStringLiteral("Antal egna kamerapositioner: 2"), QStringLiteral("en"), QStringLiteral("två"),
                           QStringLiteral("Reserverat för egna positioner, antal: 18"),
                           QStringLiteral("Övriga kamerapositioner, antal: 500")}));
    PersonalPositionFacts vigilnav = VigilnavPositions();
    vigilnav.otherPositions = 640;
    EXPECT_EQ(PersonalPositionLines(vigilnav)[1], QStringLiteral("Ledigt minne för egna positioner, antal: 360"));
}

// The readout as data: what the device does not have is null, moments carry the user's offset,
// the device's own clock times none.
TEST(InformationJson, FactsAsDataWithNullForWhatIsMissing)
{
    DeviceReadout pelkor;
    pelkor.eeprom = Image();
    pelkor.pelkor = Facts();
    pelkor.style = Swedish();
    QJsonObject json = ReadoutJson(pelkor);
    EXPECT_EQ(json[u"serial"].toString(), QStringLiteral("0012345678ABCDEF"));
    // 12:00 UTC stored on the device becomes 14:00 with the +02:00 summer offset.
    EXPECT_EQ(json[u"lastPointTime"].toString(), QStringLiteral("2025-06-01T14:00:00+02:00")); // stored in UTC
    // The device's own clock in a zone it does not name: the same text on every computer.
    EXPECT_EQ(json[u"manufactured"].toString(), QStringLiteral("2019-05-20T14:03:00"));
    EXPECT_EQ(json[u"usedPercent"].toDouble(), 75.0);
    EXPECT_EQ(json[u"speedLimit"].toObject(), (QJsonObject{{QStringLiteral("speedCode"), 4}, {QStringLiteral("kmh"), 50}}));
    EXPECT_EQ(json[u"databaseInstalled"][u"version"].toString(), QStringLiteral("6.2"));
    // 200 / 1400 is 14.2857, rounded to 14.29 just as the line shows it.
    EXPECT_EQ(json[u"overSpeedPercent"][u"all"].toDouble(), 14.29); // two decimals, as the line shows it

    pelkor.eeprom.SpeedType = 0xFFFF;
    pelkor.eeprom.retardations = 0xFFFF;
    pelkor.eeprom.DB_Day = 0;
    pelkor.eeprom.Month = 13;
    pelkor.eeprom.over_trip_50 = 0;
    pelkor.eeprom.green_trip_50 = 0;
    // An unknown speed code, a braking counter of 0xFFFF, a zero database day and an invalid month
    // each turn their key to null, rather than removing it.
    json = ReadoutJson(pelkor);
    for (const char* key : {"speedLimit", "brakings", "databaseInstalled", "lastPointTime"})
        EXPECT_TRUE(json[QLatin1String(key)].isNull()) << key;
    EXPECT_TRUE(json[u"overSpeedPercent"][u"roadsUpTo50"].isNull());
    EXPECT_TRUE(json[u"overSpeedPercent"][u"all"].isNull());
    // With zero distance on roads up to 50, that share and the overall share are null, while the
    // faster-road share keeps 10.
    EXPECT_EQ(json[u"overSpeedPercent"][u"roadsAbove50"].toDouble(), 10.0);

    DeviceReadout vigilnav;
    vigilnav.isPelkor = false;
    vigilnav.style = Swedish();
    vigilnav.vigilnav = VigilnavLogger();
    vigilnav.vigilnav.isFirmwareUpdateable = true;
    vigilnav.personal = VigilnavPositions();
    json = ReadoutJson(vigilnav);
    EXPECT_EQ(json[u"family"].toString(), QStringLiteral("Vigilnav"));
    // The Vigilnav time is given as stored, with no offset.
    EXPECT_EQ(json[u"lastPositionTime"].toString(), QStringLiteral("2025-06-01T12:00:00")); // as stored
    EXPECT_EQ(json[u"logbook"][u"free"].toInt(), 90);
    EXPECT_EQ(json[u"personalPositions"][u"roomLeft"].toInt(), 360);
    // A Vigilnav readout has no serial key at all; the Pelkor keys with missing values are null
    // instead.
    EXPECT_FALSE(json.contains(QStringLiteral("serial")));
}
