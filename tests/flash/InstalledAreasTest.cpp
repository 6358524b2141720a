/*
 * Tests VerifyInstalledMemoryAreas in its strict and relaxed modes against flash maps built from a
 * list of area types, with the control file given as text lines. The InstalledAreas rig marks the
 * device as version 2.1, writes a flash map holding the given areas and loads the control file
 * lines into the device. Each table case then asks both modes of the same rig.
 */
#include "FlashRig.h"

#include <gtest/gtest.h>

namespace {

// A Pelkor 2.1 whose flash map holds the given areas, with a control file already at hand.
struct InstalledAreas : FlashRig {
    explicit InstalledAreas(const std::vector<uint8_t>& areaTypes, const QStringList& controlFile)
        : FlashRig({})
    {
        d.Pelkor_Type.Ver_Hi = 2;
        d.Pelkor_Type.Ver_Lo = 1;
        PelkorFlashMapState map;
        for (size_t i = 0; i < areaTypes.size(); ++i) {
            // Log areas start at 0x300000, and any other area in slot i starts at 1000 + 1000*i,
            // so slot 2 starts at 3000. Each entry ends 999 past its start.
            const uint32_t start = areaTypes[i] == PelkorArea::Log ? 0x300000 : uint32_t(1000 + 1000 * i);
            map.PelkorFlashMap[i] = {areaTypes[i], {true, start, start + 999, 0, uint8_t(i)}};
        }
        std::vector<uint8_t> bytes(PelkorFlashMapSize);
        WritePelkorFlashMap(map, bytes.data());
        // The serialised map goes into the first bytes of the emulated flash.
        FillFlash(0, bytes);
        d.pelkortxt = controlFile;
        // Setting the flag together with pelkortxt lets the lines given here count as the loaded
        // control file.
        d.PelkorTxt_Loaded = true;
    }
};

const QStringList NeedsCamLogIsa{QStringLiteral("DB 06000000000201 image.bin 000102 01")};

TEST(InstalledAreas, AgreeWithTheFirstDatabaseLineForThisDevice)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> present;
        QStringList controlFile;
        bool strict;
        bool relaxed;
    };
    // Strict passes only when the present areas match the line exactly, while relaxed also accepts
    // extra areas. In the last case the earlier line is used, which gives strict false and relaxed
    // true, whereas the later line alone would give true for both.
    const Case cases[] = {
        {"exactly the required", {0, 1, 2}, NeedsCamLogIsa, true, true},
        {"one more than required", {0, 1, 2, 5}, NeedsCamLogIsa, false, true},
        {"one missing", {0, 1}, NeedsCamLogIsa, false, false},
        {"no line for this firmware", {0, 1, 2}, {QStringLiteral("DB 06000000000202 image.bin 000102 01")}, false, false},
        {"line for a newer program skipped",
         {0, 1, 2},
         {QStringLiteral("DB 06030000000201 new.bin 00 01"), QStringLiteral("DB 06020000000201 image.bin 000102")},
         true, true},
        {"first applying line wins",
         {0, 1, 2},
         {QStringLiteral("DB 05090000000201 a.bin 0001 01"), QStringLiteral("DB 06000000000201 b.bin 000102 01")},
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledAreas rig(c.present, c.controlFile);
        EXPECT_EQ(rig.d.VerifyInstalledMemoryAreas(false), c.strict);
        EXPECT_EQ(rig.d.VerifyInstalledMemoryAreas(true), c.relaxed);
    }
}

TEST(InstalledAreas, NeedAConnectionAndAreNotCheckedOnAVigilnav)
{
    // Without a connection even the relaxed check fails. A Vigilnav passes the strict check with
    // no control file at all.
    InstalledAreas rig({0, 1, 2}, NeedsCamLogIsa);
    rig.d.IsConnected = false;
    EXPECT_FALSE(rig.d.VerifyInstalledMemoryAreas(true));
    rig.d.IsConnected = true;
    rig.d.IsPelkor = false;
    rig.d.IsVigilnav = true;
    rig.d.pelkortxt.clear();
    EXPECT_TRUE(rig.d.VerifyInstalledMemoryAreas(false));
}

} // namespace
