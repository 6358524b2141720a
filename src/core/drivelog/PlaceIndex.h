#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

// Positions numbered in the order they were added, found again by distance. Lookups look only at
// the grid cells around the point, so grouping a long log stays linear; the answers are those a
// scan of every position in order would give.
class PlaceIndex {
public:
    // Adds the next position; its number is the count of positions before it.
    void Add(float lat, float lon);
    // The lowest-numbered position closer than metres (by CalcDistance), or -1.
    int32_t FirstWithin(float lat, float lon, float metres) const;
    // The nearest position closer than metres (the lowest-numbered of equally near ones), or -1.
    int32_t NearestWithin(float lat, float lon, float metres) const;
    int32_t Size() const { return static_cast<int32_t>(Points.size()); }

private:
    struct Point {
        float lat;
        float lon;
    };
    template <class Better>
    int32_t Search(float lat, float lon, float metres, Better better) const;
    static int64_t CellKey(int64_t row, int64_t column);

    std::vector<Point> Points;
    std::unordered_map<int64_t, std::vector<int32_t>> Cells;
    // Positions that are no place on the globe (damaged records): in no cell, weighed by every lookup.
    std::vector<int32_t> OffTheGlobe;
};
