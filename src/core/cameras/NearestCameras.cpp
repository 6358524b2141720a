/*
 * Finds the cached cameras near a position and formats them as lines of the nearest-camera list.
 * FindNearest scans every cache entry and keeps those within NearestRadius, then KeepNearest
 * leaves the MaxNearest closest, nearest first. NearestLine builds one line from a record, its
 * direction tag and its distance text.
 */
#include "cameras/NearestCameras.h"

#include "cameras/CameraCache.h"
#include "common/Geodesy.h"

#include <cmath>
#include <utility>

namespace {

// The direction tags of the list, by the record's bearing bits.
QString DirectionTag(uint8_t bearing)
{
    // Only the low four bits count, one per compass point (1 north, 2 east, 4 south, 8 west), with
    // a diagonal as the sum of two; any other value, such as 5, is shown as [Bad].
    switch (bearing & 0x0F) {
    case 1:
        return QStringLiteral("[North]");
    case 2:
        return QStringLiteral("[East]");
    case 3:
        return QStringLiteral("[NorthEast]");
    case 4:
        return QStringLiteral("[South]");
    case 6:
        return QStringLiteral("[SouthEast]");
    case 8:
        return QStringLiteral("[West]");
    case 9:
        return QStringLiteral("[NorthWest]");
    case 12:
        return QStringLiteral("[SouthWest]");
    default:
        return QStringLiteral("[Bad]");
    }
}

} // namespace

std::vector<NearestCamera> FindNearest(const CameraCache& cache, float lat, float lon)
{
    std::vector<NearestCamera> found;
    for (std::size_t i = 0; i < cache.db.size(); ++i) {
        // cache.Lat and cache.Lon are indexed like cache.db, so i also names the record.
        const float dist = CalcDistance(lat, lon, cache.Lat[i], cache.Lon[i]);
        if (dist <= NearestRadius)
            found.push_back({static_cast<int32_t>(i), dist, cache.Lat[i], cache.Lon[i]});
    }
    KeepNearest(found, MaxNearest);
    return found;
}

void KeepNearest(std::vector<NearestCamera>& found, std::size_t keep)
{
    const std::size_t settled = std::min(keep, found.size());
    // A partial selection sort: distances 300, 100, 200 with keep 2 become 100, 300, 200 after i =
    // 0 and 100, 200, 300 after i = 1, and are then cut to 100, 200.
    for (std::size_t i = 0; i < settled; ++i)
        for (std::size_t k = i + 1; k < found.size(); ++k)
            if (found[i].dist > found[k].dist)
                std::swap(found[i], found[k]);
    found.resize(settled);
}

QString NearestDistanceText(float metres, const QLocale& locale)
{
    if (metres >= 1000.0f)
        return locale.toString(metres / 1000.0f, 'f', 1) + QStringLiteral("km");
    return QString::number(static_cast<long long>(std::nearbyint(metres))) + QStringLiteral("m");
}

QString NearestLine(const FileRecord& record, float metres, const QLocale& locale)
{
    QString line;
    // A clear bit 0 in Flags marks the record inactive.
    if ((record.Flags & 0x01) == 0)
        line = QStringLiteral("[Inactive] ");
    line += RecordText(record.ShortName) + QLatin1Char(' ') + RecordText(record.Description) + QLatin1Char(' ')
            + DirectionTag(record.Bearing) + QLatin1Char(' ') + QString::number(record.SpeedLimit) + QLatin1Char(' ')
            + NearestDistanceText(metres, locale);
    return line;
}
