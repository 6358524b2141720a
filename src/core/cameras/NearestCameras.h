#pragma once

#include "records/PositionRecords.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class CameraCache;

// A cached camera near a position.
struct NearestCamera {
    int32_t index; // into the cache
    float dist;    // metres
    float lat;
    float lon;
};

// How far from a position a camera may lie and still be offered, and how many are offered.
constexpr float NearestRadius = 2500.0f;
constexpr std::size_t MaxNearest = 50;

// The cached cameras within NearestRadius of (lat, lon), nearest first, at most MaxNearest.
std::vector<NearestCamera> FindNearest(const CameraCache& cache, float lat, float lon);

// Puts the `keep` nearest entries first, nearest first, and drops the rest. Equal distances end
// up in the order that comparing each place with every later one and exchanging whenever the
// earlier lies farther gives; only the first `keep` places are settled, so the work grows with
// keep × found rather than found².
void KeepNearest(std::vector<NearestCamera>& found, std::size_t keep);

// A distance as the list shows it: whole metres below 1000 m ("1000m" for 999.6 m), otherwise
// kilometres with one decimal in the locale's notation ("1,0km" in Swedish).
QString NearestDistanceText(float metres, const QLocale& locale);

// One line of the nearest-camera list for a cached record at the given distance.
QString NearestLine(const FileRecord& record, float metres, const QLocale& locale);
