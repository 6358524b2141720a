#pragma once

#include <array>
#include <span>

// One country outline for the country lookup, with its bounding box so most look-ups can skip it
// without walking its edges.
struct CountryPolygon {
    const char* Code;
    std::span<const float> Lon;
    std::span<const float> Lat;
    float MinLat, MaxLat, MinLon, MaxLon;

    template <std::size_t N>
    static CountryPolygon Make(const char* code, const float (&lon)[N], const float (&lat)[N])
    {
        CountryPolygon p{code, lon, lat, lat[0], lat[0], lon[0], lon[0]};
        for (std::size_t i = 1; i < N; ++i) {
            p.MinLat = lat[i] < p.MinLat ? lat[i] : p.MinLat;
            p.MaxLat = lat[i] > p.MaxLat ? lat[i] : p.MaxLat;
            p.MinLon = lon[i] < p.MinLon ? lon[i] : p.MinLon;
            p.MaxLon = lon[i] > p.MaxLon ? lon[i] : p.MaxLon;
        }
        return p;
    }
};

// The thirteen outlines in lookup order (generated from Natural Earth by tools/countries).
const std::array<CountryPolygon, 13>& CountryPolygons();
