/*
 * Checks two orderings against brute-force references. SortLogBookByTime must leave records in the
 * order that repeatedly picking the earliest remaining one gives. PlaceIndex's grid lookups must
 * return the indexes a linear distance scan returns. Both tests draw from fixed-seed generators,
 * so every run repeats the same inputs. The first packs many records into few distinct minutes so
 * ties dominate; the second mixes damaged coordinates into point clouds, including centres beside
 * the antimeridian and near a pole.
 */
#include "LogFixtures.h"

#include "drivelog/PlaceIndex.h"
#include "drivelog/TripBuilder.h"
#include "common/Geodesy.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace logfix;

namespace {

// The order as the device's own program made it: repeatedly take the earliest remaining record,
// the first of equal ones.
std::vector<LogBook> SelectionOrder(std::vector<LogBook> records, std::vector<qint64> times)
{
    std::vector<LogBook> ordered;
    while (!records.empty()) {
        size_t earliest = 0;
        // The strict < keeps the lowest index among equal times, which makes this reference
        // stable; with <= the last of equal records would win instead.
        for (size_t i = 1; i < records.size(); ++i)
            if (times[i] < times[earliest])
                earliest = i;
        ordered.push_back(records[earliest]);
        // records and times are erased at the same index so that times[i] keeps describing
        // records[i] through every pass.
        records.erase(records.begin() + long(earliest));
        times.erase(times.begin() + long(earliest));
    }
    return ordered;
}

TEST(LogOrdering, StableSortGivesTheSelectionOrder)
{
    std::mt19937 random(7168);
    for (int round = 0; round < 200; ++round) {
        // n runs from 0 to 300, so some rounds sort an empty vector; the minute range below widens
        // with round % 20, e.g. round 0 allows only minutes 0 and 1, round 19 allows 0 to 20.
        const size_t n = std::uniform_int_distribution<size_t>(0, 300)(random);
        // Few distinct times, so most records share theirs with others.
        std::uniform_int_distribution<int> minute(0, 1 + round % 20);
        std::vector<LogBook> records;
        std::vector<qint64> times;
        for (size_t i = 0; i < n; ++i) {
            LogBook r = Record({uint8_t(i % 4), float(i), 60 * minute(random), float(i)});
            r.Driver = uint8_t(i); // tells equal-time records apart
            records.push_back(r);
            // The sort key is this separate times vector, drawn independently of the minute handed
            // to Record, so the expectation follows times and not the record's own timestamp.
            times.push_back(Morning.addSecs(60 * minute(random)).toMSecsSinceEpoch());
        }
        const std::vector<LogBook> expected = SelectionOrder(records, times);
        SortLogBookByTime(records, times);
        ASSERT_EQ(records.size(), expected.size());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(records[i].Driver, expected[i].Driver) << "round " << round << " position " << i;
    }
}

// The grid lookups must give what a scan of every place in order gives.
TEST(PlaceLookup, AgreesWithAScanInOrder)
{
    std::mt19937 random(75);
    // A standard deviation of 0.002 degrees is roughly 220 m of latitude, so against a 75 m radius
    // some queries find several places and some none.
    std::normal_distribution<float> near(0.0f, 0.002f);
    const std::pair<float, float> centres[] = {{57.7f, 11.97f}, {-33.9f, 151.2f}, {69.6f, 18.9f}, {0.0f, 179.9995f}, {89.99f, 40.0f}};
    for (const auto& [lat, lon] : centres) {
        PlaceIndex index;
        std::vector<std::pair<float, float>> points;
        for (int i = 0; i < 400; ++i) {
            // Now and then a damaged record: no place on the globe, or no number at all.
            const float odd[] = {1e33f, -400.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
            // Within every 50 records, index 7 gets a bad latitude and index 8 a bad longitude,
            // with i % 4 choosing the value: i = 7 gives infinity, i = 57 gives -400, i = 58 gives
            // NaN as longitude.
            const std::pair<float, float> p = i % 50 == 7 ? std::pair{odd[i % 4], lon} : i % 50 == 8 ? std::pair{lat, odd[i % 4]}
                                                                                                     : std::pair{lat + near(random), lon + near(random)};
            points.push_back(p);
            // Points are added in the same order they are pushed, so an index returned by the
            // lookups is a position in points.
            index.Add(p.first, p.second);
        }
        for (int q = 0; q < 400; ++q) {
            const float qlat = lat + near(random);
            const float qlon = lon + near(random);
            int32_t first = -1;
            int32_t nearest = -1;
            float nearestMetres = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                const float d = CalcDistance(points[i].first, points[i].second, qlat, qlon);
                // A point exactly 75 m away is not counted; the radius is exclusive.
                if (d >= 75.0f)
                    continue;
                // first is the lowest index inside the radius; nearest moves to a later point only
                // when it is strictly closer, so on equal distance the earlier index wins.
                if (first < 0)
                    first = int32_t(i);
                if (nearest < 0 || d < nearestMetres) {
                    nearest = int32_t(i);
                    nearestMetres = d;
                }
            }
            // Both lookups are expected to return -1 when the scan finds nothing within range.
            ASSERT_EQ(index.FirstWithin(qlat, qlon, 75.0f), first) << lat << " " << lon;
            ASSERT_EQ(index.NearestWithin(qlat, qlon, 75.0f), nearest) << lat << " " << lon;
        }
    }
}

} // namespace
