/*
 * Draws demo positions that fall inside a town's country. A weighted table of towns feeds a
 * sampler that picks a town by weight. It then scatters a point around that town, or along the
 * line to another town of the same country. Every draw comes from one std::mt19937 seeded in the
 * constructor, so a seed fixes the whole sequence, and callers of Random() share that stream. A
 * candidate that GetCountry places elsewhere is drawn again, up to MaxDraws times, and then
 * std::runtime_error is thrown.
 */
#include "DemoPlaces.h"

#include "database/Countries.h"

#include <QString>

#include <cmath>
#include <stdexcept>
#include <string>
#include <numbers>

const std::vector<DemoTown>& DemoTowns()
{
    // Each entry is country code, latitude, longitude, spread in degrees and weight. A town's
    // chance in Any is its weight over the sum of all weights. The table is built once, on the
    // first call.
    static const std::vector<DemoTown> towns{
        {"se", 59.33f, 18.06f, 0.12f, 60}, {"se", 57.71f, 11.99f, 0.08f, 40}, {"se", 55.61f, 13.02f, 0.06f, 30},
        {"se", 59.86f, 17.64f, 0.15f, 18},  {"se", 59.61f, 16.55f, 0.12f, 14}, {"se", 59.27f, 15.21f, 0.15f, 14},
        {"se", 58.41f, 15.62f, 0.15f, 14},  {"se", 57.78f, 14.16f, 0.15f, 12}, {"se", 62.39f, 17.20f, 0.12f, 8},
        {"se", 63.83f, 20.15f, 0.10f, 8},   {"se", 65.66f, 21.90f, 0.07f, 6},  {"se", 59.40f, 13.50f, 0.10f, 8},
        {"se", 60.67f, 17.05f, 0.10f, 8},   {"se", 56.88f, 14.81f, 0.15f, 7},  {"se", 63.18f, 14.64f, 0.12f, 5},
        {"se", 60.61f, 15.63f, 0.15f, 6},
        {"ax", 60.12f, 19.98f, 0.04f, 2},
        {"dk", 55.68f, 12.50f, 0.06f, 22},  {"dk", 56.16f, 10.10f, 0.08f, 12}, {"dk", 55.40f, 10.39f, 0.07f, 9},
        {"dk", 57.03f, 9.92f, 0.06f, 6},    {"dk", 55.48f, 8.55f, 0.05f, 4},   {"dk", 55.71f, 9.40f, 0.07f, 5},
        {"fi", 60.25f, 24.90f, 0.08f, 22},  {"fi", 61.50f, 23.76f, 0.12f, 10}, {"fi", 60.48f, 22.35f, 0.08f, 8},
        {"fi", 65.01f, 25.60f, 0.10f, 6},   {"fi", 62.24f, 25.75f, 0.15f, 6},  {"fi", 62.89f, 27.68f, 0.15f, 5},
        {"fi", 60.98f, 25.66f, 0.12f, 5},   {"fi", 66.50f, 25.73f, 0.15f, 4},
        {"no", 59.93f, 10.80f, 0.08f, 30},  {"no", 60.39f, 5.40f, 0.04f, 10},  {"no", 63.33f, 10.40f, 0.05f, 9},
        {"no", 58.90f, 5.75f, 0.04f, 7},    {"no", 59.74f, 10.10f, 0.06f, 7},  {"no", 58.20f, 7.95f, 0.05f, 5},
        {"no", 68.44f, 17.43f, 0.04f, 3},   {"no", 61.12f, 10.47f, 0.10f, 5},  {"no", 60.79f, 11.10f, 0.08f, 5},
        {"ae", 25.15f, 55.30f, 0.05f, 12},  {"ae", 24.40f, 54.50f, 0.05f, 8},  {"ae", 24.21f, 55.74f, 0.05f, 4},
        {"de", 52.52f, 13.40f, 0.15f, 14},  {"de", 53.55f, 10.00f, 0.10f, 10}, {"de", 48.14f, 11.58f, 0.15f, 12},
        {"de", 50.94f, 6.96f, 0.12f, 10},   {"de", 50.11f, 8.68f, 0.12f, 9},   {"de", 52.37f, 9.74f, 0.15f, 7},
        {"de", 51.34f, 12.37f, 0.15f, 6},   {"de", 48.78f, 9.18f, 0.12f, 8},   {"de", 49.45f, 11.08f, 0.15f, 6},
        {"br", -23.55f, -46.63f, 0.15f, 14}, {"br", -22.88f, -43.30f, 0.06f, 8}, {"br", -15.79f, -47.88f, 0.15f, 6},
        {"br", -19.92f, -43.94f, 0.15f, 6},  {"br", -25.43f, -49.27f, 0.15f, 5}, {"br", -30.03f, -51.23f, 0.08f, 4},
        {"ee", 59.40f, 24.75f, 0.05f, 5},   {"ee", 58.38f, 26.72f, 0.10f, 3},  {"ee", 59.35f, 26.36f, 0.08f, 2},
        {"lv", 56.95f, 24.11f, 0.08f, 5},   {"lv", 55.87f, 26.52f, 0.06f, 2},  {"lv", 56.65f, 23.71f, 0.08f, 2},
        {"lv", 57.54f, 25.43f, 0.08f, 2},
        {"lt", 54.69f, 25.28f, 0.08f, 5},   {"lt", 54.90f, 23.90f, 0.08f, 4},  {"lt", 55.93f, 23.31f, 0.08f, 2},
        {"lt", 55.73f, 24.36f, 0.08f, 2},
        {"fo", 62.01f, -6.80f, 0.03f, 1},
        {"is", 64.12f, -21.85f, 0.05f, 4},  {"is", 65.68f, -18.12f, 0.03f, 1}, {"is", 63.93f, -21.00f, 0.05f, 1},
    };
    return towns;
}

namespace {

// The distribution's outcomes are table indexes in table order, so FPick's result indexes
// DemoTowns() directly.
std::discrete_distribution<size_t> TownWeights()
{
    std::vector<int> weights;
    for (const DemoTown& t : DemoTowns())
        weights.push_back(t.Weight);
    return {weights.begin(), weights.end()};
}

// Bounds the retry loops in Near and OnRoad when a spread or a town pair yields almost no points
// inside the country.
constexpr int MaxDraws = 10000;

bool InCountry(const DemoPoint& p)
{
    // The comparison is by content, not by pointer, against the point's two-letter code.
    return GetCountry(p.Lat, p.Lon) == QLatin1String(p.Country);
}

[[noreturn]] void NoPlace(const char* country)
{
    throw std::runtime_error(std::string("no position found inside country ") + country);
}

} // namespace

DemoPlaceSampler::DemoPlaceSampler(uint32_t seed)
    : FRandom(seed)
    , FPick(TownWeights())
{
}

DemoPoint DemoPlaceSampler::Near(const DemoTown& town)
{
    // The standard deviation is half the spread, so about 95% of offsets lie within Spread
    // degrees; for example, Spread 0.12 gives 0.06.
    std::normal_distribution<float> jitter(0.0f, town.Spread / 2.0f);
    // A degree of longitude shrinks with cos(latitude), so the longitude noise is stretched to
    // cover similar ground. At 59.33° the cosine is about 0.51, giving a scale of about 1.96. The
    // 0.2 floor caps the scale at 5.
    const float lonScale = 1.0f / std::max(0.2f, std::cos(town.Lat * std::numbers::pi_v<float> / 180.0f));
    for (int draw = 0; draw < MaxDraws; ++draw) {
        const DemoPoint p{town.Lat + jitter(FRandom), town.Lon + jitter(FRandom) * lonScale, town.Country};
        if (InCountry(p))
            return p;
    }
    NoPlace(town.Country);
}

DemoPoint DemoPlaceSampler::Any()
{
    return Near(DemoTowns()[FPick(FRandom)]);
}

DemoPoint DemoPlaceSampler::OnRoad()
{
    const auto& towns = DemoTowns();
    for (int draw = 0; draw < MaxDraws; ++draw) {
        const DemoTown& a = towns[FPick(FRandom)];
        const DemoTown& b = towns[FPick(FRandom)];
        // A pair that is the same town, or that spans two countries, is redrawn and counts toward
        // MaxDraws. A town alone in its country, such as the one for "ax" or "fo", therefore never
        // becomes an endpoint.
        if (&a == &b || QLatin1String(a.Country) != QLatin1String(b.Country))
            continue;
        std::uniform_real_distribution<float> along(0.0f, 1.0f);
        std::normal_distribution<float> aside(0.0f, 0.01f);
        // t in [0,1) places the point between a and b, and aside adds independent noise of about
        // 0.01° to each coordinate.
        const float t = along(FRandom);
        const DemoPoint p{a.Lat + t * (b.Lat - a.Lat) + aside(FRandom), a.Lon + t * (b.Lon - a.Lon) + aside(FRandom), a.Country};
        if (InCountry(p))
            return p;
    }
    NoPlace("on a road");
}

DemoPoint Offset(const DemoPoint& p, double northMetres, double eastMetres)
{
    // Metres per degree of latitude on a sphere of radius 6372797.5 m, about 111226 m.
    constexpr double MetresPerDegree = 6372797.5 * std::numbers::pi / 180.0;
    const double lat = p.Lat + northMetres / MetresPerDegree;
    // Longitude is divided by the length of a degree at the starting latitude; for example, 1000 m
    // east at 60° gives about 0.018°, since cos 60° is 0.5.
    const double lon = p.Lon + eastMetres / (MetresPerDegree * std::cos(p.Lat * std::numbers::pi / 180.0));
    return {static_cast<float>(lat), static_cast<float>(lon), p.Country};
}
