#pragma once

#include "cameras/ImportPlan.h"

#include <QString>

#include <functional>
#include <set>
#include <vector>

class Interaction;
class ReportSink;
class TVigilPelkor;
class UserSettings;

enum class PositionExportFormat { Gpx, Csv, GeoJson, Kml };

// The personal positions outside the database update: list them, export them, import points
// from a file, remove some. Each attaches, works and detaches with one final line. What changes
// the device goes through the database update: a copy of the device's positions is kept first,
// the new list is installed behind the database's cameras with the reserved room after it, and
// an interruption leaves the device as an interrupted update does.
class PositionsFlow {
public:
    PositionsFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask, UserSettings& settings);

    // Reads the device's positions into the device object's list and logs them, one a line.
    bool List();
    bool Export(PositionExportFormat format, const QString& path);
    // Plans the points read from a file against the device's positions (and, with
    // checkDatabase, the vendor's camera file), logs the plan and, when the owner agrees,
    // writes the new ones.
    bool Import(const ImportedPoints& read, ImportRules rules, bool checkDatabase);
    // Removes the positions with these numbers (from 1, as List shows them).
    bool Remove(const std::set<int>& numbers);

    // What the last import planned, for a front end to show.
    ImportPlan Plan;

    // The room a device has for personal positions in all: a Pelkor counts them in 16 bits of its
    // settings memory; a Vigilnav holds MaxCam records, the database's included.
    static int PersonalRoom(const TVigilPelkor& device);

private:
    bool ReadPositions();
    // Installs the change through the database update, if the owner agrees to question.
    bool Write(const QString& question, const std::function<void(std::vector<FileRecord>&)>& change);

    TVigilPelkor& ab;
    ReportSink& Sink;
    Interaction& Ask;
    UserSettings& Settings;
};
