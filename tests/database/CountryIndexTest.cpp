#include "database/Countries.h"
#include "database/CountryIndex.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// The indexed lookup must give the answer of the plain lookup it replaced, which tested every
// edge of every outline in turn; that lookup is kept here, unchanged, as the reference.
namespace {

bool LinearPointInPoly(float Lat, float Lon, std::span<const float> LatArray, std::span<const float> LonArray)
{
    const std::size_t n = std::min(LatArray.size(), LonArray.size());
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float latI = LatArray[i], latJ = LatArray[j];
        if ((Lat >= latI && Lat < latJ) || (Lat >= latJ && Lat < latI)) {
            const float edgeLon = LonArray[i] + (Lat - latI) * (LonArray[j] - LonArray[i]) / (latJ - latI);
            if (edgeLon > Lon)
                inside = !inside;
        }
    }
    return inside;
}

QString LinearGetCountry(float lat, float lon)
{
    for (const CountryPolygon& p : CountryPolygons()) {
        if (lat < p.MinLat || lat > p.MaxLat || lon < p.MinLon || lon > p.MaxLon)
            continue;
        if (LinearPointInPoly(lat, lon, p.Lat, p.Lon))
            return QString::fromLatin1(p.Code);
    }
    return {};
}

struct Point {
    float lat, lon;
};

// Counts the points where the two lookups differ, reporting the first few.
int Differences(const std::vector<Point>& points)
{
    int differences = 0;
    for (const Point& p : points) {
        const QString indexed = GetCountry(p.lat, p.lon);
        const QString linear = LinearGetCountry(p.lat, p.lon);
        if (indexed != linear && ++differences <= 5)
            ADD_FAILURE() << "lat " << p.lat << " lon " << p.lon << ": indexed \"" << indexed.toStdString()
                          << "\", linear \"" << linear.toStdString() << '"';
    }
    return differences;
}

} // namespace

TEST(CountryIndex, SameAnswersAsTheLinearLookupOnAMillionRandomPoints)
{
    std::mt19937 random(20260728);
    const auto& outlines = CountryPolygons();
    std::uniform_int_distribution<size_t> anyOutline(0, outlines.size() - 1);
    std::uniform_real_distribution<float> anyLat(-90.0f, 90.0f), anyLon(-180.0f, 180.0f);
    std::uniform_real_distribution<float> northLat(54.0f, 71.0f), northLon(4.0f, 32.0f);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);

    std::vector<Point> points;
    points.reserve(1'000'000);
    while (points.size() < 1'000'000) {
        const float pick = share(random);
        if (pick < 0.4f) {
            // Around one outline, half a degree beyond its box on every side.
            const CountryPolygon& p = outlines[anyOutline(random)];
            std::uniform_real_distribution<float> lat(p.MinLat - 0.5f, p.MaxLat + 0.5f), lon(p.MinLon - 0.5f, p.MaxLon + 0.5f);
            points.push_back({lat(random), lon(random)});
        } else if (pick < 0.8f) {
            points.push_back({northLat(random), northLon(random)});
        } else {
            points.push_back({anyLat(random), anyLon(random)});
        }
    }
    EXPECT_EQ(Differences(points), 0);
}

TEST(CountryIndex, SameAnswersOnVerticesEdgesBandsAndBoxes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto nudged = [inf](float v, int steps) {
        for (; steps > 0; --steps)
            v = std::nextafter(v, inf);
        for (; steps < 0; ++steps)
            v = std::nextafter(v, -inf);
        return v;
    };
    std::vector<Point> points;
    const auto around = [&](float lat, float lon) {
        for (int dLat = -1; dLat <= 1; ++dLat) {
            for (int dLon = -1; dLon <= 1; ++dLon)
                points.push_back({nudged(lat, dLat), nudged(lon, dLon)});
        }
    };
    for (const CountryPolygon& p : CountryPolygons()) {
        const std::size_t n = p.Lat.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Every vertex, the middle of every edge, and a ray at a vertex's latitude from the
            // west of the outline.
            const std::size_t j = (i + n - 1) % n;
            around(p.Lat[i], p.Lon[i]);
            around((p.Lat[i] + p.Lat[j]) / 2, (p.Lon[i] + p.Lon[j]) / 2);
            around(p.Lat[i], p.MinLon);
            around(p.Lat[i], (p.MinLon + p.MaxLon) / 2);
        }
        // The box's corners and sides, and the latitudes where one band of the index ends.
        for (float lat : {p.MinLat, p.MaxLat, (p.MinLat + p.MaxLat) / 2}) {
            for (float lon : {p.MinLon, p.MaxLon, (p.MinLon + p.MaxLon) / 2})
                around(lat, lon);
        }
        for (double lat = p.MinLat; lat <= p.MaxLat; lat += 1.0 / 32)
            around(static_cast<float>(lat), (p.MinLon + p.MaxLon) / 2);
    }
    for (float lat : {nan, inf, -inf, 90.0f, -90.0f, 0.0f, 59.0f}) {
        for (float lon : {nan, inf, -inf, 180.0f, -180.0f, 0.0f, 18.0f})
            points.push_back({lat, lon});
    }
    EXPECT_EQ(Differences(points), 0);
}
