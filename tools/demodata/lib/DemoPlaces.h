#pragma once

#include <cstdint>
#include <random>
#include <vector>

// Towns in the thirteen countries the devices know, with how densely cameras stand there.
struct DemoTown {
    const char* Country; // two-letter lower-case code
    float Lat;
    float Lon;
    float Spread; // degrees of latitude around the town that still lie inland
    int Weight;   // relative share of cameras
};

const std::vector<DemoTown>& DemoTowns();

// The bearing sectors a camera record may carry, to draw from.
inline constexpr uint8_t ValidBearings[] = {1, 3, 2, 6, 4, 12, 8, 9};

struct DemoPoint {
    float Lat;
    float Lon;
    const char* Country;
};

// Draws positions near the towns, in proportion to their weights. With a country check installed,
// a draw that falls outside the town's country is drawn again.
class DemoPlaceSampler {
public:
    explicit DemoPlaceSampler(uint32_t seed);
    DemoPoint Near(const DemoTown& town);
    DemoPoint Any();
    // A position on the straight road between two towns of one country, a little off the line.
    DemoPoint OnRoad();
    std::mt19937& Random() { return FRandom; }

private:
    std::mt19937 FRandom;
    std::discrete_distribution<size_t> FPick;
};

// Moves a point by metres north and east.
DemoPoint Offset(const DemoPoint& p, double northMetres, double eastMetres);
