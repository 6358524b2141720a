/*
 * Checks the Pelkor hardware code and the firmware version text that are derived from the device's
 * identity fields.
 */
#include "firmware/FirmwareIdentity.h"

#include "device/VigilnavPelkor.h"

#include <gtest/gtest.h>

TEST(FirmwareIdentity, HardwareCodeAndVersionText)
{
    TVigilPelkor ab;
    ab.Pelkor_Type.config_hi.Data = 0x40;
    ab.Pelkor_Type.config_lo.Data = 0x02;
    ab.Pelkor_Type.software_config.Data = 0x06;
    ab.Pelkor_Type.HW_Ver = 3;
    EXPECT_EQ(PelkorHardwareCode(ab.Identity), QStringLiteral("400206"));
    ab.Pelkor_Type.HW_Ver = 0;
    // A first-revision board turns config_lo 0x02 into 0x03 in the code only; the stored byte
    // stays 0x02.
    EXPECT_EQ(PelkorHardwareCode(ab.Identity), QStringLiteral("400306"));
    EXPECT_EQ(ab.Pelkor_Type.config_lo.Data, 0x02);

    ab.VerHi = 2;
    ab.VerLo = 10;
    EXPECT_EQ(PelkorFirmwareVersionText(ab), QStringLiteral("2.10c0"));
    ab.VersionType = QStringLiteral("beta");
    ab.PelkorEE.BV_char = 'b';
    ab.PelkorEE.BV_subversion = 3;
    EXPECT_EQ(PelkorFirmwareVersionText(ab), QStringLiteral("2.10b3"));
}
