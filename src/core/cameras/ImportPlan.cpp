/*
 * Decides, before anything is written, what becomes of each point read from a file, and turns
 * accepted points into personal-position records. PlanImport walks the points in file order and
 * gives each the first verdict that applies: not chosen, a duplicate of an earlier accepted point,
 * near an active device position, near a database camera, or no room left. A point that meets none
 * of these is new and reserves a slot. Nearness means within the merge distance and SameDirection;
 * ImportPlan then reports counts and a summary.
 */
#include "cameras/ImportPlan.h"

#include "cameras/PositionImportText.h"

#include "cameras/CameraCache.h"
#include "cameras/NearestCameras.h"
#include "cameras/PersonalCamEdit.h"
#include "common/Geodesy.h"
#include "common/Translated.h"
#include "database/RecordConversions.h"

#include <algorithm>

namespace {

// KameraPos flag bit 5 is the record's personal bit (Flags bit 3), by which a Vigilnav tells
// personal positions from the database's.
constexpr uint8_t PersonalKameraPosFlag = 0x20;

// A position reduced to what the nearness checks compare: coordinates and bearing bits.
struct Place {
    float lat;
    float lon;
    uint8_t bearing;
};

// True when the point lies within distance of a and faces the same driving direction.
bool Near(const Place& a, const ImportedPoint& p, double distance)
{
    return CalcDistance(a.lat, a.lon, static_cast<float>(p.lat), static_cast<float>(p.lon)) <= distance
        && SameDirection(a.bearing, p.bearing);
}

std::vector<Place> DevicePlaces(const std::vector<FileRecord>& device)
{
    std::vector<Place> places;
    for (const FileRecord& record : device) {
        // Inactive records are neither counted in existing nor compared against.
        if ((record.Flags & FileRecordActive) == 0)
            continue;
        // A record whose coordinates fail to convert is left out as if absent, so it also does not
        // count toward existing.
        try {
            places.push_back({Pic32ToFloat(record.Latitude), Pic32ToFloat(record.Longitude), record.Bearing});
        } catch (const Pic32Error&) {
            continue;
        }
    }
    return places;
}

bool NearDatabaseCamera(const CameraCache& database, const ImportedPoint& point, double distance)
{
    // Stops at the first camera farther than the distance. A camera in range but facing another
    // way does not end the search.
    for (const NearestCamera& camera : FindNearest(database, static_cast<float>(point.lat), static_cast<float>(point.lon))) {
        if (camera.dist > distance)
            break;
        if (SameDirection(database.db[static_cast<std::size_t>(camera.index)].Bearing, point.bearing))
            return true;
    }
    return false;
}

} // namespace

bool SameDirection(uint8_t a, uint8_t b)
{
    // A bearing with no sector index matches every direction.
    if (DirectionIndexOf(a) < 0 || DirectionIndexOf(b) < 0)
        return true;
    // Only the low four bits are compared, so other flag bits stored with the bearing, such as the
    // personal bit that PositionRecordOf sets, do not matter.
    return (a & 0x0F) == (b & 0x0F);
}

ImportPlan PlanImport(const ImportedPoints& read, const std::vector<FileRecord>& device, const CameraCache* database,
                      const ImportRules& rules)
{
    ImportPlan plan;
    plan.unread = read.skipped;
    const std::vector<Place> onDevice = DevicePlaces(device);
    plan.existing = static_cast<int>(onDevice.size());
    plan.capacity = rules.capacity;
    std::vector<Place> taken;
    // room counts the free slots, and a device already over capacity gives 0 rather than a
    // negative number. For example, capacity 100 with 98 active positions leaves 2, so the third
    // point accepted gets NoRoom.
    int room = std::max(0, rules.capacity - plan.existing);
    for (const ImportedPoint& point : read.points) {
        PlannedPoint planned{point, PointVerdict::New, {}};
        auto near = [&](const std::vector<Place>& places) {
            return std::any_of(places.begin(), places.end(), [&](const Place& p) { return Near(p, point, rules.mergeDistance); });
        };
        // Checked first, so points that were not chosen neither use up room nor make later points
        // duplicates.
        if (rules.chosen && !rules.chosen->contains(point.number)) {
            planned.verdict = PointVerdict::NotChosen;
            planned.reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "inte vald"));
        } else if (near(taken)) {
            planned.verdict = PointVerdict::DuplicateInFile;
            planned.reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "samma plats och riktning som en tidigare punkt i filen"));
        } else if (near(onDevice)) {
            planned.verdict = PointVerdict::OnDevice;
            planned.reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "finns redan bland enhetens egna positioner"));
        } else if (database != nullptr && NearDatabaseCamera(*database, point, rules.mergeDistance)) {
            planned.verdict = PointVerdict::InDatabase;
            planned.reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "finns redan i kameradatabasen"));
        } else if (room == 0) {
            planned.verdict = PointVerdict::NoRoom;
            planned.reason = PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "ryms inte, enheten har plats för %1 egna positioner")).arg(rules.capacity);
        } else {
            --room;
            taken.push_back({static_cast<float>(point.lat), static_cast<float>(point.lon), point.bearing});
        }
        plan.points.push_back(std::move(planned));
    }
    return plan;
}

std::vector<ImportedPoint> ImportPlan::NewPoints() const
{
    std::vector<ImportedPoint> added;
    for (const PlannedPoint& planned : points)
        if (planned.verdict == PointVerdict::New)
            added.push_back(planned.point);
    return added;
}

int ImportPlan::Count(PointVerdict verdict) const
{
    return static_cast<int>(std::count_if(points.begin(), points.end(), [&](const PlannedPoint& p) { return p.verdict == verdict; }));
}

QStringList ImportPlan::Summary() const
{
    QStringList lines;
    // The total includes points the reader refused, and skipped is the total minus new. For
    // example, 10 planned and 2 unread with 5 new gives 12, 5 and 7.
    lines << PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "Punkter i filen: %1, nya positioner: %2, hoppas över: %3"))
                 .arg(points.size() + unread.size())
                 .arg(Count(PointVerdict::New))
                 .arg(points.size() + unread.size() - std::size_t(Count(PointVerdict::New)));
    // Reader refusals are listed first and plan verdicts after them, each in its own order.
    for (const SkippedPoint& skipped : unread)
        lines << PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "  nr %1 %2: %3")).arg(skipped.number).arg(skipped.name, skipped.reason);
    for (const PlannedPoint& planned : points)
        if (planned.verdict != PointVerdict::New)
            lines << PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "  nr %1 %2: %3")).arg(planned.point.number).arg(planned.point.name, planned.reason);
    // Adds the new points to the active positions already on the device.
    lines << PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "Egna positioner efter importen: %1")).arg(existing + Count(PointVerdict::New));
    return lines;
}

FileRecord PositionRecordOf(const ImportedPoint& point, const QDateTime& now)
{
    // Only the bearing's sector bits are kept, with the personal flag added. Speed is narrowed to
    // one byte, and AcceptPoint refuses speeds above 255.
    KameraPos kp{static_cast<float>(point.lat), static_cast<float>(point.lon), static_cast<uint8_t>(point.speed),
                 static_cast<uint8_t>((point.bearing & 0x0F) | PersonalKameraPosFlag)};
    FileRecord record = KameraPosToFileRecord(kp, now);
    QString description = point.name;
    if (!point.source.isEmpty()) {
        // OpenStreetMap sources carry the attribution so that FromOpenStreetMap can recognise the
        // record later. For example, name "Kamera" with source "OpenStreetMap node 123" gives
        // "Kamera (OpenStreetMap node 123, © OpenStreetMap contributors, ODbL)".
        const QString source = point.source.startsWith(QStringLiteral("OpenStreetMap"))
                                   ? point.source + QStringLiteral(", ") + OpenStreetMapAttribution
                                   : point.source;
        description = description.isEmpty() ? source : description + QStringLiteral(" (") + source + QLatin1Char(')');
    }
    if (!description.isEmpty())
        StoreDescription(record, description);
    return record;
}

bool FromOpenStreetMap(const FileRecord& record)
{
    // Looks for the attribution anywhere in the description text.
    return RecordText(record.Description).contains(OpenStreetMapAttribution);
}
