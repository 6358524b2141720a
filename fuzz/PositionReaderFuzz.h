#pragma once

// What every reader of a position file the owner brings must keep to, whatever the bytes: a file
// refused whole gives no points; every point given is one the device can use (a plausible
// position, a speed a record holds, one of the eight directions or none), and the plan and the
// record made of it follow without a crash.
#include "cameras/ImportPlan.h"
#include "cameras/PersonalCamEdit.h"
#include "cameras/PositionReaders.h"
#include "common/Geodesy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline int FuzzPositionReader(PositionFormat format, const uint8_t* data, size_t size)
{
    const ImportedPoints read = ReadPositions(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), format);
    if (!read.error.isEmpty() && (!read.points.empty() || !read.skipped.empty()))
        std::abort();
    for (const ImportedPoint& point : read.points) {
        if (!GoodLatLon(static_cast<float>(point.lat), static_cast<float>(point.lon)) || point.speed < 0 || point.speed > 255
            || (point.bearing != 0 && DirectionIndexOf(point.bearing) < 0))
            std::abort();
        (void)PositionRecordOf(point);
    }
    (void)PlanImport(read, {}, nullptr, ImportRules{50.0, 10, std::nullopt}).Summary();
    return 0;
}
