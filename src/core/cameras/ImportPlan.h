#pragma once

#include "cameras/ImportedPoints.h"
#include "records/PositionRecords.h"

#include <QDateTime>
#include <QStringList>

#include <limits>
#include <optional>
#include <set>
#include <vector>

class CameraCache;

// What becomes of each point of a file before anything is written: new, or left out and why.
enum class PointVerdict { New, NotChosen, DuplicateInFile, OnDevice, InDatabase, NoRoom };

struct PlannedPoint {
    ImportedPoint point;
    PointVerdict verdict = PointVerdict::New;
    QString reason; // empty for a new point
};

struct ImportRules {
    // Points closer than this (metres) in the same driving direction are one position.
    double mergeDistance = 50.0;
    // How many personal positions the device holds in all.
    int capacity = std::numeric_limits<int>::max();
    // The point numbers the owner chose to keep; nothing: all of them.
    std::optional<std::set<int>> chosen;
};

struct ImportPlan {
    std::vector<PlannedPoint> points; // in file order
    std::vector<SkippedPoint> unread; // what the reader already refused
    int existing = 0;                 // active positions on the device
    int capacity = 0;

    std::vector<ImportedPoint> NewPoints() const;
    int Count(PointVerdict verdict) const;
    // The summary the command line prints and the window shows above its list.
    QStringList Summary() const;
};

// Two bearings are one driving direction when they name the same sector, or when either names
// none (a camera without a direction warns whichever way one comes).
bool SameDirection(uint8_t a, uint8_t b);

// Checks the points read against themselves, the device's positions and, when given, the
// installed database's cameras, and against the room the device has.
ImportPlan PlanImport(const ImportedPoints& read, const std::vector<FileRecord>& device, const CameraCache* database,
                      const ImportRules& rules);

// A point as a new personal position: active, marked personal, dated now; its name, and where
// it came from, in the description.
FileRecord PositionRecordOf(const ImportedPoint& point, const QDateTime& now = QDateTime::currentDateTime());

// Whether a position's description says it came from OpenStreetMap data.
bool FromOpenStreetMap(const FileRecord& record);
