/*
 * Lists, exports, imports and removes a device's personal positions. Each public method works
 * inside WithAttachedDevice and first fills ab.Catalogues.PersonalCamList through ReadPositions.
 * Import and Remove only describe a change to that list and hand it to Write. Write asks the
 * owner, then runs a DatabaseUpdateFlow whose PositionChange hook applies the change to the
 * positions the update reads again. The hook refuses when those positions differ from the ones the
 * owner was shown.
 */
#include "flows/PositionsFlow.h"

#include "cameras/CameraCache.h"
#include "cameras/PersonalCams.h"
#include "cameras/PositionWriters.h"
#include "common/Translated.h"
#include "config/PrivateFiles.h"
#include "database/DisplayCam.h"
#include "device/VigilnavPelkor.h"
#include "flows/DatabaseUpdateFlow.h"
#include "flows/DeviceFrame.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"

#include <cstring>
#include <limits>

namespace {

QString Say(const char* text)
{
    return Translated("PositionsFlow", text);
}

// The positions an update reads again are those the owner was shown.
bool SamePositions(const std::vector<FileRecord>& a, const std::vector<FileRecord>& b)
{
    // Equal only when both lists have the same length and each pair matches in order: the 8 bytes
    // starting at Latitude are compared byte for byte, and the other fields by value.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FileRecord& x, const FileRecord& y) {
        return std::memcmp(&x.Latitude, &y.Latitude, 8) == 0 && x.SpeedLimit == y.SpeedLimit && x.Bearing == y.Bearing
            && x.Flags == y.Flags;
    });
}

} // namespace

PositionsFlow::PositionsFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask, UserSettings& settings)
    : ab(device)
    , Sink(log)
    , Ask(ask)
    , Settings(settings)
{
}

// A Pelkor gets 65535, the largest 16-bit count. A Vigilnav gets MaxCam minus the database's own
// records, which are all records less the personal and unreadable personal ones. For example,
// MaxCam 5000, NumCam 4200, NumPC 150 and NumBadPC 10 give 5000 − 4040 = 960. A database larger
// than MaxCam gives 0, never a negative room.
int PositionsFlow::PersonalRoom(const TVigilPelkor& device)
{
    if (device.Identity.IsPelkor)
        return std::numeric_limits<uint16_t>::max();
    const int databasePositions = device.Catalogues.NumCam - device.Catalogues.NumPC - device.Catalogues.NumBadPC;
    return std::max(0, device.Identity.MaxCam - databasePositions);
}

bool PositionsFlow::ReadPositions()
{
    if (!ab.Identity.IsCam) {
        Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Enheten kan inte lagra egna positioner.")));
        return false;
    }
    if (!ab.GetPersonalCams(0, nullptr, nullptr)) {
        // A stop the user asked for ends quietly; otherwise the log tells an unknown memory type
        // apart from a failed read.
        if (ab.StopRequested())
            return false;
        Sink.Log(ab.VigilnavMemoryTypeUnknown ? UnknownMemoryTypeLine() : QStringLiteral("Fel vid utläsning av egna kamerapositioner"));
        return false;
    }
    Sink.Log(QStringLiteral("Antal befintliga egna positioner: %1").arg(ab.Catalogues.NumPC));
    return true;
}

bool PositionsFlow::List()
{
    return WithAttachedDevice(ab, Sink, DeviceFamilies{}, [this] {
        if (!ReadPositions())
            return false;
        for (std::size_t i = 0; i < ab.Catalogues.PersonalCamList.size(); ++i)
            Sink.Log(QStringLiteral("%1: ").arg(i + 1) + DisplayCam(ab.Catalogues.PersonalCamList[i]));
        return NotInterrupted(ab);
    });
}

bool PositionsFlow::Export(PositionExportFormat format, const QString& path)
{
    return WithAttachedDevice(ab, Sink, DeviceFamilies{}, [&] {
        if (!ReadPositions() || !NotInterrupted(ab))
            return false;
        QString error;
        bool written = false;
        switch (format) {
        case PositionExportFormat::Kml:
            // KML goes through the device object's own writer, which reports a failure in
            // ErrorString; the other formats are built as text here and written by
            // PrivateFiles::Write, which fills error.
            written = ab.PersonalCamToKML(path);
            error = ab.ErrorString;
            break;
        case PositionExportFormat::Gpx:
            written = PrivateFiles::Write(path, PositionsToGpx(ab.Catalogues.PersonalCamList), error);
            break;
        case PositionExportFormat::Csv:
            written = PrivateFiles::Write(path, PositionsToCsv(ab.Catalogues.PersonalCamList), error);
            break;
        case PositionExportFormat::GeoJson:
            written = PrivateFiles::Write(path, PositionsToGeoJson(ab.Catalogues.PersonalCamList), error);
            break;
        }
        if (!written) {
            Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Kunde inte spara positionerna: %1")).arg(error));
            return false;
        }
        Sink.Log(QStringLiteral("Positionerna sparade i: ") + path);
        return true;
    });
}

bool PositionsFlow::Import(const ImportedPoints& read, ImportRules rules, bool checkDatabase)
{
    return WithAttachedDevice(ab, Sink, DeviceFamilies{}, [&] {
        if (!ReadPositions())
            return false;
        // Any unreadable personal position stops the import before planning, and nothing on the
        // device changes.
        if (ab.Catalogues.NumBadPC > 0) {
            Sink.Log(QStringLiteral("Egna positioner som inte kunde läsas: %1").arg(ab.Catalogues.NumBadPC));
            Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Positionerna ändras inte: kör först en databasuppdatering, som kan "
                                                            "lägga tillbaka en kopia av enhetens egna positioner")));
            return false;
        }
        CameraCache database;
        if (checkDatabase) {
            Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Hämtar kameradatabasen för att jämföra punkterna med den...")));
            // A failed download does not end the import: the cache stays empty and the plan is
            // made without it, passed as null below. A stop during the download does end it.
            if (!DownloadCameraCache(ab, database)) {
                if (ab.StopRequested())
                    return false;
                Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Kameradatabasen kunde inte hämtas (%1); punkterna jämförs inte med den"))
                             .arg(database.ErrorString));
            }
        }
        // The capacity never exceeds the device's room, so a plan cannot count on more positions
        // than PersonalRoom allows.
        rules.capacity = std::min(rules.capacity, PersonalRoom(ab));
        Plan = PlanImport(read, ab.Catalogues.PersonalCamList, database.Empty() ? nullptr : &database, rules);
        for (const QString& line : Plan.Summary())
            Sink.Log(line);
        const std::vector<ImportedPoint> added = Plan.NewPoints();
        // With nothing new, no question is asked and nothing is written; the run still succeeds
        // unless it was stopped.
        if (added.empty()) {
            Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Inga nya positioner att skriva till enheten")));
            return NotInterrupted(ab);
        }
        const QString question = Say(QT_TRANSLATE_NOOP("PositionsFlow", "Skriva %1 nya egna positioner till enheten? Databasen "
                                                                        "installeras om med dem, efter en kopia av enhetens egna positioner."))
                                     .arg(added.size());
        return Write(question, [&](std::vector<FileRecord>& positions) {
            for (const ImportedPoint& point : added)
                positions.push_back(PositionRecordOf(point));
        });
    });
}

bool PositionsFlow::Remove(const std::set<int>& numbers)
{
    return WithAttachedDevice(ab, Sink, DeviceFamilies{}, [&] {
        if (!ReadPositions())
            return false;
        for (const int number : numbers) {
            // Every number is checked before anything is asked or written; one out of range (below
            // 1 or above NumPC) ends the run with the list unchanged.
            if (number < 1 || number > ab.Catalogues.NumPC) {
                Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Det finns ingen egen position nr %1")).arg(number));
                return false;
            }
            Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Tas bort: %1: %2")).arg(number).arg(DisplayCam(ab.Catalogues.PersonalCamList[size_t(number - 1)])));
        }
        const QString question = Say(QT_TRANSLATE_NOOP("PositionsFlow", "Ta bort %1 egna positioner från enheten? Databasen installeras "
                                                                        "om utan dem, efter en kopia av enhetens egna positioner."))
                                     .arg(numbers.size());
        return Write(question, [&](std::vector<FileRecord>& positions) {
            // Erased from the highest number down, so each lower index still points at the record
            // the owner saw. For example, {2, 5} erases index 4 first, then index 1. A set holds
            // no duplicates, so no record is erased twice.
            for (auto number = numbers.rbegin(); number != numbers.rend(); ++number)
                positions.erase(positions.begin() + (*number - 1));
        });
    });
}

bool PositionsFlow::Write(const QString& question, const std::function<void(std::vector<FileRecord>&)>& change)
{
    if (!NotInterrupted(ab))
        return false;
    if (!Ask.AskYesNo(question, MessageKind::Warning, false)) {
        Sink.Log(QStringLiteral("Operationen avbruten av användaren"));
        return false;
    }
    // The list as shown, kept to compare with what the update reads from the device.
    const std::vector<FileRecord> shown = ab.Catalogues.PersonalCamList;
    DatabaseUpdateFlow update(ab, Sink, Ask, Settings);
    // Runs inside the update on the positions it has read; when they differ from the shown copy,
    // it returns false without calling change.
    update.PositionChange = [&](std::vector<FileRecord>& positions) {
        if (!SamePositions(positions, shown)) {
            Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Enhetens egna positioner ändrades under tiden; inget skrivs")));
            return false;
        }
        change(positions);
        return true;
    };
    if (!update.UpdateDatabase(false) || !NotInterrupted(ab, QStringLiteral("Den nya databasen är installerad")))
        return false;
    Sink.Log(Say(QT_TRANSLATE_NOOP("PositionsFlow", "Klart: %1 egna positioner i enheten")).arg(ab.Catalogues.NumPC));
    return true;
}
