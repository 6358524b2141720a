/*
 * Checks that DisplayCam gives the same line for a KameraPos as for the FileRecord made from it:
 * latitude and longitude with five decimals in the given locale, then the speed, a direction word
 * and the country code. A corrupt Pic32 coordinate throws, while NaN or infinity is printed as it
 * is.
 */
#include "database/DisplayCam.h"
#include "database/RecordConversions.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DisplayCam, BothRecordKindsInTheUsersLocale)
{
    const QLocale swedish("sv_SE");
    const KameraPos kp{57.70887f, 11.97456f, 70, 0x73};
    const QString line = QStringLiteral("Lat: 57,70887 Lon: 11,97456 hastighet: 70 riktning: nordöst Landkod: se");
    EXPECT_EQ(DisplayCam(kp, swedish), line);
    EXPECT_EQ(DisplayCam(KameraPosToFileRecord(kp), swedish), line);

    FileRecord fr = KameraPosToFileRecord(KameraPos{64.1466f, -21.9426f, 0, 0x05});
    // 0x0132 is printed as 306.
    fr.SpeedLimit = 0x0132;
    EXPECT_EQ(DisplayCam(fr, QLocale::c()),
              QStringLiteral("Lat: 64.14660 Lon: -21.94260 hastighet: 306 riktning: ogiltig Landkod: is"));
}

TEST(DisplayCam, CorruptCoordinateRaises)
{
    FileRecord fr{};
    // A Pic32 that cannot be read makes DisplayCam throw Pic32Error.
    fr.Longitude = Pic32{255, 1, 2, 3};
    EXPECT_THROW(DisplayCam(fr), Pic32Error);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The direction byte 0xFF is invalid, and NaN coordinates fall in no country, so the country
    // code is left empty.
    EXPECT_EQ(DisplayCam(KameraPos{nan, std::numeric_limits<float>::infinity(), 255, 0xFF}, QLocale::c()),
              QStringLiteral("Lat: nan Lon: inf hastighet: 255 riktning: ogiltig Landkod: "));
}
