/*
 * Checks the identity rules on plain values, with no device involved. It covers the bit helpers,
 * how Pelkor config bytes pick flash geometry and unit name, and how version bytes become text and
 * decide flash-checksum support. It also covers the Vigilnav geometry and capability rules and the
 * forward correction of dates from a device clock that rolls over. Most tests are tables of rows,
 * with SCOPED_TRACE or streamed values naming the failing row.
 */
#include "common/BitOps.h"
#include "device/IdentityRules.h"

#include <gtest/gtest.h>

// Bit indices 0 to 31 act on a 32-bit value. Index 32 or more reads false and leaves the value
// unchanged, so SetBit(5, 40) stays 5.
TEST(BitOps, ReadWriteAndOutOfRange)
{
    EXPECT_TRUE(GetBit(0x40, 6));
    EXPECT_FALSE(GetBit(0x40, 5));
    EXPECT_EQ(SetBit(0x01, 31), 0x80000001u);
    EXPECT_EQ(ClearBit(0xFF, 0), 0xFEu);
    EXPECT_EQ(UpdateBit(0x00, 3, true), 0x08u);
    EXPECT_EQ(UpdateBit(0x08, 3, false), 0x00u);
    EXPECT_FALSE(GetBit(0xFFFFFFFF, 32));
    EXPECT_EQ(SetBit(5, 40), 5u);
}

// Only bits 0 and 1 of config_lo matter here. With neither set, pages are 528 bytes; bit 0 alone
// gives 1056-byte pages. Bit 1 gives 4096-byte pages, a 512-byte EEPROM and PIC32 whatever bit 0
// is. The 0x11 row shows that the higher bits are ignored.
TEST(PelkorMemory, ConfigLoSelectsGeometryAndBit1Wins)
{
    struct Case {
        uint8_t config_lo;
        uint16_t pagesize;
        uint32_t pages;
        uint16_t eepromsize;
        bool pic32;
        const char* text;
    };
    const Case cases[] = {
        {0x00, 528, 8192, 128, false, "32Mbit"},
        {0x01, 1056, 8192, 128, false, "64Mbit"},
        {0x02, 4096, 4096, 512, true, "128Mbit"},
        {0x03, 4096, 4096, 512, true, "128Mbit"},
        {0x11, 1056, 8192, 128, false, "64Mbit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config_lo);
        const PelkorMemory m = PelkorMemoryFromConfig(c.config_lo);
        EXPECT_EQ(m.flash.pagesize, c.pagesize);
        EXPECT_EQ(m.flash.pages, c.pages);
        EXPECT_EQ(m.eepromsize, c.eepromsize);
        EXPECT_EQ(m.IsPic32, c.pic32);
        EXPECT_EQ(m.flash.MemoryTypeString, QString::fromLatin1(c.text));
    }
}

// In hi, 0x40 adds GPRS and 0x20 WiFi. WiFi counts only together with 0x10 in lo, and then sets
// both IsWIFI and IsBLE and gives model 6. Model 6 wins over GPRS's model 5, as the 0x60/0x10 row
// shows.
TEST(PelkorUnit, ModulesNameTheModel)
{
    struct Case {
        uint8_t hi, lo;
        const char* name;
        int model;
        bool gprs, wifi;
    };
    const Case cases[] = {
        {0x00, 0x00, "Pelkor", 4, false, false},
        {0x40, 0x00, "Pelkor GPRS", 5, true, false},
        {0x20, 0x10, "Pelkor WiFi BLE", 6, false, true},
        {0x20, 0x00, "Pelkor", 4, false, false}, // WiFi without BLE is not the WiFi model
        {0x60, 0x10, "Pelkor GPRS WiFi BLE", 6, true, true},
    };
    for (const auto& c : cases) {
        const PelkorUnit u = PelkorUnitFromConfig(c.hi, c.lo);
        EXPECT_EQ(u.UnitNameString, QString::fromLatin1(c.name));
        EXPECT_EQ(u.IsModel, c.model);
        EXPECT_EQ(u.IsGPRS, c.gprs);
        EXPECT_EQ(u.IsWIFI, c.wifi);
        EXPECT_EQ(u.IsBLE, c.wifi);
    }
}

// Versions 1.0 and 0.9 print only hi.lo with an empty type; 1.7 and later add the type and sub.
// Kind 'c' with sub 0 prints no suffix. The checksum rule is no simple threshold: 1.8 alpha has
// none, while 1.7 alpha 6 and 1.9 alpha 0 do.
TEST(PelkorVersion, TextsAndFlashChecksum)
{
    struct Case {
        uint8_t hi, lo, bvChar, bvSub;
        const char* text;
        const char* type;
        uint8_t subAfter;
        bool flashChecksum;
    };
    const Case cases[] = {
        {1, 0, 'b', 3, "1.0", "", 3, false},
        {0, 9, 'b', 3, "0.9", "", 3, false},
        {1, 8, 'b', 3, "1.8 beta 3", "beta", 3, true},
        {1, 8, 'c', 0, "1.8", "release", 0, true},
        {1, 8, 'c', 2, "1.8 release 2", "release", 2, true},
        {1, 8, 0, 7, "1.8 alpha 0", "alpha", 0, false},
        {1, 8, 'a', 5, "1.8 alpha 5", "alpha", 5, false},
        {1, 8, 'b', 0, "1.8 beta 0", "beta", 0, true},
        {1, 7, 'a', 6, "1.7 alpha 6", "alpha", 6, true},
        {1, 9, 'a', 0, "1.9 alpha 0", "alpha", 0, true},
        {2, 0, 'c', 0, "2.0", "release", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy, because PelkorVersionText may rewrite sub. The unknown kind 0 with sub 7 comes
        // back as 0, and that rewritten value is what the checksum rule then gets.
        uint8_t sub = c.bvSub;
        const PelkorVersion v = PelkorVersionText(c.hi, c.lo, c.bvChar, sub);
        EXPECT_EQ(v.UnitVersionString, QString::fromLatin1(c.text));
        EXPECT_EQ(v.VersionType, QString::fromLatin1(c.type));
        EXPECT_EQ(sub, c.subAfter);
        EXPECT_EQ(PelkorHasFlashChecksum(c.hi, c.lo, c.bvChar, sub), c.flashChecksum);
    }
}

// Model 3 holds 540672 bytes, for which VigilnavMaxCam gives 54065; zero bytes give 0. FTDI
// geometry code 0xFF is Unknown with page size 0.
TEST(VigilnavRules, GeometryAndFirmwareCapabilities)
{
    const FlashGeometry m3 = VigilnavModel3Geometry();
    EXPECT_EQ(m3.pagesize * m3.pages, 540672u);
    EXPECT_EQ(VigilnavMaxCam(540672), 54065);
    EXPECT_EQ(VigilnavMaxCam(0), 0);
    EXPECT_EQ(VigilnavFtdiGeometry(1).MemoryTypeString, QStringLiteral("24FC256"));
    EXPECT_EQ(VigilnavFtdiGeometry(2).pages, 2048u);
    EXPECT_EQ(VigilnavFtdiGeometry(0xFF).MemoryTypeString, QStringLiteral("Unknown"));
    EXPECT_EQ(VigilnavFtdiGeometry(0xFF).pagesize, 0);

    struct Case {
        uint8_t hi, lo;
        bool eeprom, talk;
    };
    // The rows show EEPROM from 2.5 and GPS talk from 2.9 onward, with 3.0 having both and 1.9
    // neither.
    for (const Case& c : {Case{2, 4, false, false}, Case{2, 5, true, false}, Case{2, 9, true, true}, Case{3, 0, true, true},
                          Case{1, 9, false, false}}) {
        EXPECT_EQ(VigilnavHasEeprom(c.hi, c.lo), c.eeprom) << int(c.hi) << "." << int(c.lo);
        EXPECT_EQ(VigilnavGpsTalkCapable(c.hi, c.lo), c.talk) << int(c.hi) << "." << int(c.lo);
    }
    // The bool adds L and a nonzero model adds (Modell n). The last byte prints as two uppercase
    // hex digits. The minor number is not padded, as in 3.12.
    EXPECT_EQ(VigilnavVersionText(2, 5, true, 1, 0x4a), QStringLiteral("2.5L (Modell 1) 0x4A"));
    EXPECT_EQ(VigilnavVersionText(2, 9, false, 0, 0x05), QStringLiteral("2.9 0x05"));
    EXPECT_EQ(VigilnavVersionText(3, 12, false, 3, 0xC0), QStringLiteral("3.12 (Modell 3) 0xC0"));
}

// RollOverForward adds 7168 days as many times as needed to a time at or before midnight 7168 days
// before today. Later times stay as they are.
TEST(RollOver, LastLogDateMovesForward)
{
    const QDate today(2026, 1, 1);
    const QDateTime reported(QDate(2006, 3, 1), QTime(12, 30, 5), Qt::UTC);
    EXPECT_EQ(RollOverForward(reported, today), reported.addDays(7168));
    // Two roll-overs behind still ends within the last 7168 days.
    EXPECT_EQ(RollOverForward(reported.addDays(-7168), today), reported.addDays(7168));
    const QDateTime recent(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);
    EXPECT_EQ(RollOverForward(recent, today), recent);
    // Exactly at the limit still moves; one second later does not.
    const QDateTime limit(today.addDays(-7168), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(RollOverForward(limit, today), limit.addDays(7168));
    EXPECT_EQ(RollOverForward(limit.addSecs(1), today), limit.addSecs(1));
    // The year comes first as two digits and 99 maps to 1999. An impossible day, 30 February,
    // gives an invalid value.
    EXPECT_FALSE(DeviceDateTime(5, 2, 30, 0, 0, 0).isValid());
    EXPECT_EQ(DeviceDateTime(99, 1, 2, 3, 4, 5).date(), QDate(1999, 1, 2));
}
