#pragma once

#include "database/CountryPolygons.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// The country lookup over a list of outlines, indexed so that a point is tested only against the
// edges that reach its latitude. Each outline's latitude range is cut into bands of 1/32 degree;
// a band lists every edge whose latitudes overlap it. The even-odd ray test counts crossings of
// edges whose half-open latitude range holds the point, and no other edge can be one of them, so
// walking a band's edges gives exactly the answer of walking all of them, with the same
// arithmetic per edge.
class CountryIndex {
public:
    explicit CountryIndex(std::span<const CountryPolygon> polygons);

    // The code of the first outline, in the order given, that contains the point; empty when none
    // does.
    QString Find(float lat, float lon) const;

private:
    struct Edge {
        float LatI, LonI, LatJ, LonJ;
    };
    struct Outline {
        QString Code;
        float MinLat, MaxLat, MinLon, MaxLon;
        // Band k's edges are Edges[BandStart[k]] up to Edges[BandStart[k + 1]].
        std::vector<uint32_t> BandStart;
        std::vector<Edge> Edges;

        bool Contains(float lat, float lon) const;
    };

    static Outline MakeOutline(const CountryPolygon& polygon);

    std::vector<Outline> Outlines;
};
