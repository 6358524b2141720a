/*
 * Checks country lookup and the geodesy helpers. GetCountry is tried on places inside countries,
 * just across borders and at sea, where an empty code is expected. The built-in outlines are
 * checked for order and closure, and a CountryIndex built over two overlapping squares shows that
 * the first outline that contains a point wins. PointInPoly, GoodLatLon and CalcDistance are
 * tested through tables of cases, including edge points, NaN and infinity.
 */
#include "database/Countries.h"
#include "database/CountryIndex.h"
#include "common/Geodesy.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// An empty country means the point must lie in no outline.
struct Place {
    const char* name;
    float lat, lon;
    const char* country;
};
} // namespace

TEST(GetCountry, PlacesInEveryCountryAtSeaAndAcrossBorders)
{
    const Place places[] = {
        {"Stockholm", 59.3293f, 18.0686f, "se"},   {"Visby", 57.6348f, 18.2948f, "se"},
        {"Kiruna", 67.8558f, 20.2253f, "se"},      {"Mariehamn", 60.0973f, 19.9348f, "ax"},
        {"Aarhus", 56.1629f, 10.2039f, "dk"},      {"Odense", 55.4038f, 10.4024f, "dk"},
        {"Bornholm", 55.13f, 14.92f, "dk"},        {"Helsinki", 60.1699f, 24.9384f, "fi"},
        {"Kilpisjärvi", 69.0469f, 20.7952f, "fi"}, {"Oslo", 59.9139f, 10.7522f, "no"},
        {"Narvik", 68.4385f, 17.4272f, "no"},      {"Dubai", 25.2048f, 55.2708f, "ae"},
        {"Berlin", 52.52f, 13.405f, "de"},         {"München", 48.1351f, 11.582f, "de"},
        {"Brasília", -15.7939f, -47.8828f, "br"},  {"Manaus", -3.119f, -60.0217f, "br"},
        {"Tallinn", 59.437f, 24.7536f, "ee"},      {"Saaremaa", 58.25f, 22.5f, "ee"},
        {"Riga", 56.9496f, 24.1052f, "lv"},        {"Vilnius", 54.6872f, 25.2797f, "lt"},
        {"Tórshavn", 62.0079f, -6.7909f, "fo"},    {"Reykjavík", 64.1466f, -21.9426f, "is"},
        // Just across borders.
        {"Malmö", 55.605f, 13.0038f, "se"},        {"Köpenhamn", 55.6761f, 12.5683f, "dk"},
        {"Haparanda", 65.8355f, 24.1368f, "se"},   {"Torneå", 65.8481f, 24.1466f, "fi"},
        {"Strömstad", 58.94f, 11.17f, "se"},       {"Halden", 59.12f, 11.39f, "no"},
        {"Padborg", 54.8257f, 9.3592f, "dk"},      {"Flensburg", 54.7833f, 9.4333f, "de"},
        {"Valga", 57.7766f, 26.0467f, "ee"},       {"Valka", 57.7753f, 26.0175f, "lv"},
        // At sea and elsewhere.
        {"Östersjön", 56.5f, 19.0f, ""},           {"Kattegatt", 57.0f, 11.5f, ""},
        {"Öresund", 55.7f, 12.8f, ""},             {"Ålands hav", 60.0f, 19.2f, ""},
        {"Gdańsk", 54.35f, 18.65f, ""},            {"Svalbard", 78.22f, 15.65f, ""},
        {"Null Island", 0.0f, 0.0f, ""},
    };
    for (const Place& p : places)
        EXPECT_EQ(GetCountry(p.lat, p.lon), QString::fromLatin1(p.country)) << p.name;
}

TEST(GetCountry, OutlinesAreClosedAndInLookupOrder)
{
    // The outlines must come in this order, because the first one that contains a point decides
    // its country.
    const char* order[] = {"se", "ax", "dk", "fi", "no", "ae", "de", "br", "ee", "lv", "lt", "fo", "is"};
    const auto& polygons = CountryPolygons();
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const CountryPolygon& p = polygons[i];
        EXPECT_STREQ(p.Code, order[i]);
        ASSERT_EQ(p.Lat.size(), p.Lon.size());
        // A closed outline repeats its first point as its last one, so it needs at least five
        // points to enclose any area.
        ASSERT_GE(p.Lat.size(), 5u);
        EXPECT_EQ(p.Lat.front(), p.Lat.back()) << p.Code;
        EXPECT_EQ(p.Lon.front(), p.Lon.back()) << p.Code;
    }
}

TEST(GetCountry, FirstOutlineThatContainsThePointWins)
{
    // Two overlapping squares: the overlap belongs to whichever is tested first.
    static const float aLon[] = {10, 12, 12, 10, 10}, aLat[] = {60, 60, 62, 62, 60};
    static const float bLon[] = {11, 13, 13, 11, 11}, bLat[] = {61, 61, 63, 63, 61};
    // Make takes the longitudes before the latitudes. Square aa spans longitude 10–12 and latitude
    // 60–62, and square bb spans longitude 11–13 and latitude 61–63.
    const CountryPolygon ab[] = {CountryPolygon::Make("aa", aLon, aLat), CountryPolygon::Make("bb", bLon, bLat)};
    const CountryPolygon ba[] = {ab[1], ab[0]};
    const CountryIndex abIndex(ab), baIndex(ba);
    // The point (61.5, 11.5) lies in both squares, so the square listed first wins; (60.5, 10.5)
    // lies only in aa and (62.5, 12.5) only in bb, whatever the order.
    EXPECT_EQ(abIndex.Find(61.5f, 11.5f), QStringLiteral("aa"));
    EXPECT_EQ(baIndex.Find(61.5f, 11.5f), QStringLiteral("bb"));
    EXPECT_EQ(baIndex.Find(60.5f, 10.5f), QStringLiteral("aa"));
    EXPECT_EQ(abIndex.Find(62.5f, 12.5f), QStringLiteral("bb"));
    EXPECT_EQ(abIndex.Find(59.0f, 11.0f), QString());
}

TEST(PointInPoly, EvenOddRuleWithHalfOpenEdges)
{
    // Two squares joined into one outline by a bridge walked there and back.
    const float lon[] = {0, 1, 1, 0, 0, 3, 4, 4, 3, 3, 0};
    const float lat[] = {0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0};
    struct Case {
        float lat, lon;
        bool inside;
    };
    const Case cases[] = {
        {0.5f, 0.5f, true}, {0.5f, 3.5f, true}, {0.5f, 2.0f, false}, {0.5f, -1.0f, false},
        {0.0f, 0.5f, true}, {1.0f, 0.5f, false}, {0.5f, 5.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPoly(c.lat, c.lon, lat, lon), c.inside) << c.lat << "," << c.lon;
    EXPECT_FALSE(PointInPoly(0.5f, 0.5f, {}, {}));
    // Only two latitudes are given against the full longitude list, which encloses nothing.
    EXPECT_FALSE(PointInPoly(0.5f, 0.5f, std::span<const float>(lat, 2), lon));
}

TEST(GoodLatLon, RangesNaNAndTheUnsetReceiver)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float lat, lon;
        bool good;
    };
    // A point is rejected when both its latitude and its longitude are below 1 in size, as at
    // (0.5, 0.7) or (−0.99, 0.99). ±90 and ±180 are themselves allowed, and NaN is always
    // rejected.
    const Case cases[] = {
        {0.5f, 0.7f, false},  {0.5f, 1.0f, true},    {90, 180, true},      {-90, -180, true},
        {-0.99f, 0.99f, false}, {1.0f, 0.0f, true},  {90.001f, 10, false}, {10, -180.001f, false},
        {nan, 10, false},     {10, nan, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoodLatLon(c.lat, c.lon), c.good) << c.lat << "," << c.lon;
}

TEST(CalcDistance, KnownDistances)
{
    struct Case {
        const char* what;
        float lat1, lon1, lat2, lon2;
        double metres; // haversine on a sphere of radius 6 372 797.5 m
    };
    const Case cases[] = {
        {"one degree of latitude", 0, 0, 1, 0, 111226.3},
        {"Stockholm-Göteborg", 59.3293f, 18.0686f, 57.7089f, 11.9746f, 397004.4},
        {"Malmö-Köpenhamn", 55.605f, 13.0038f, 55.6761f, 12.5683f, 28458.95},
        {"Haparanda-Torneå", 65.8355f, 24.1368f, 65.8481f, 24.1466f, 1470.74},
        {"half a circumference", 0, 0, 0, 180, 20020751.6},
    };
    for (const Case& c : cases) {
        // Single precision: the coordinates alone carry about half a metre.
        const double tolerance = std::max(1.0, c.metres * 2e-5);
        EXPECT_NEAR(CalcDistance(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, tolerance) << c.what;
        // The same pair in reverse order must give the same distance.
        EXPECT_NEAR(CalcDistance(c.lat2, c.lon2, c.lat1, c.lon1), c.metres, tolerance) << c.what;
    }
}

TEST(CalcDistance, SamePointAndFailedComputation)
{
    EXPECT_EQ(CalcDistance(57.7f, 11.9f, 57.7f, 11.9f), 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN or infinite coordinate gives the sphere's radius, 6 372 797.5 m, rather than NaN.
    EXPECT_EQ(CalcDistance(nan, 11.9f, 57.7f, 11.9f), 6372797.5f);
    EXPECT_EQ(CalcDistance(57.7f, 11.9f, 57.7f, std::numeric_limits<float>::infinity()), 6372797.5f);
}
