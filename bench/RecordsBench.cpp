// Throughput of the country lookup and the distance over a million random points in northern
// Europe (lat 54..70, lon 4..32), where most look-ups land.
#include "database/Countries.h"
#include "common/Geodesy.h"

#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

namespace {
constexpr std::size_t PointCount = 1'000'000;

const std::vector<std::pair<float, float>>& Points()
{
    // Built once, on the first call, and shared by both benchmarks. Each calls this before its
    // timed loop, so generating the points is never measured.
    static const std::vector<std::pair<float, float>> points = [] {
        // A fixed seed gives every run the same million points, so figures from separate runs
        // compare.
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> lat(54.0f, 70.0f), lon(4.0f, 32.0f);
        std::vector<std::pair<float, float>> p(PointCount);
        for (auto& [a, o] : p) {
            a = lat(random);
            o = lon(random);
        }
        return p;
    }();
    return points;
}

void GetCountryNorthernEurope(benchmark::State& state)
{
    const auto& points = Points();
    for (auto _ : state) {
        for (const auto& [lat, lon] : points)
            benchmark::DoNotOptimize(GetCountry(lat, lon));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

void CalcDistanceNorthernEurope(benchmark::State& state)
{
    const auto& points = Points();
    for (auto _ : state) {
        // Starting at 1 pairs each point with the one before it, giving 999 999 distances per
        // pass.
        for (std::size_t i = 1; i < points.size(); ++i)
            benchmark::DoNotOptimize(CalcDistance(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second));
    }
    // Counts distances, not points: for example, 3 iterations report 3 × 999 999 = 2 999 997
    // items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (points.size() - 1)));
}
} // namespace

BENCHMARK(GetCountryNorthernEurope)->Unit(benchmark::kMillisecond);
BENCHMARK(CalcDistanceNorthernEurope)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
