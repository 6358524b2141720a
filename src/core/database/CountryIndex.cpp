#include "database/CountryIndex.h"

#include "database/Countries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double BandsPerDegree = 32;

// The band of a latitude at or above the outline's lowest one. Rounding is monotonic, so a
// latitude between two others never falls outside their bands.
size_t Band(float lat, float minLat)
{
    return static_cast<size_t>(std::floor((double(lat) - double(minLat)) * BandsPerDegree));
}

} // namespace

CountryIndex::CountryIndex(std::span<const CountryPolygon> polygons)
{
    Outlines.reserve(polygons.size());
    for (const CountryPolygon& polygon : polygons)
        Outlines.push_back(MakeOutline(polygon));
}

CountryIndex::Outline CountryIndex::MakeOutline(const CountryPolygon& polygon)
{
    Outline outline{QString::fromLatin1(polygon.Code), polygon.MinLat, polygon.MaxLat, polygon.MinLon, polygon.MaxLon, {}, {}};
    const size_t n = std::min(polygon.Lat.size(), polygon.Lon.size());
    // An outline whose box holds no latitude keeps no edges: every point misses it.
    if (n == 0 || !(outline.MinLat <= outline.MaxLat))
        return outline;
    const size_t bands = Band(outline.MaxLat, outline.MinLat) + 1;

    // The edges as PointInPoly walks them (from point j to point i), with the bands each reaches.
    // A level edge (or one with a latitude that is not a number) is never crossed and is left out.
    struct Placed {
        Edge edge;
        size_t first, last;
    };
    std::vector<Placed> placed;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Edge edge{polygon.Lat[i], polygon.Lon[i], polygon.Lat[j], polygon.Lon[j]};
        if (!(edge.LatI < edge.LatJ || edge.LatJ < edge.LatI))
            continue;
        const float low = std::clamp(std::min(edge.LatI, edge.LatJ), outline.MinLat, outline.MaxLat);
        const float high = std::clamp(std::max(edge.LatI, edge.LatJ), outline.MinLat, outline.MaxLat);
        placed.push_back({edge, Band(low, outline.MinLat), Band(high, outline.MinLat)});
    }

    outline.BandStart.assign(bands + 1, 0);
    for (const Placed& p : placed) {
        for (size_t k = p.first; k <= p.last; ++k)
            ++outline.BandStart[k + 1];
    }
    for (size_t k = 0; k < bands; ++k)
        outline.BandStart[k + 1] += outline.BandStart[k];
    outline.Edges.resize(outline.BandStart[bands]);
    std::vector<uint32_t> next(outline.BandStart.begin(), outline.BandStart.end() - 1);
    for (const Placed& p : placed) {
        for (size_t k = p.first; k <= p.last; ++k)
            outline.Edges[next[k]++] = p.edge;
    }
    return outline;
}

bool CountryIndex::Outline::Contains(float lat, float lon) const
{
    // Outside the box (or not a number) the ray test finds nothing to cross.
    if (!(lat >= MinLat && lat <= MaxLat && lon >= MinLon && lon <= MaxLon) || BandStart.empty())
        return false;
    const size_t band = Band(lat, MinLat);
    bool inside = false;
    for (uint32_t e = BandStart[band]; e < BandStart[band + 1]; ++e) {
        const Edge& edge = Edges[e];
        if (RayCrossesEdge(lat, lon, edge.LatI, edge.LonI, edge.LatJ, edge.LonJ))
            inside = !inside;
    }
    return inside;
}

QString CountryIndex::Find(float lat, float lon) const
{
    for (const Outline& outline : Outlines) {
        if (outline.Contains(lat, lon))
            return outline.Code;
    }
    return {};
}
