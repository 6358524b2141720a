/*
 * Runs "log edit". It parses a trip number and the note options, finds that trip among all
 * archived trips and applies the changes to a copy of its notes. It then saves them back under the
 * same id. Options not given stay unset in TripNoteChanges, so ApplyNoteChanges leaves those
 * fields alone.
 */
#include "LogCommand.h"

#include "common/PlainText.h"
#include "drivelog/TripNoteInput.h"

#include <cstdio>

namespace {

// The owner's notes on one trip: what the options give changes, the rest stays as it is. An empty
// value clears a field.
int Edit(CliContext&, QStringList args)
{
    if (args.isEmpty())
        return LogUsage(QStringLiteral("ange resans nummer (som log list visar det)"));
    bool numbered = false;
    // The number must parse as a positive integer, so "0", "-3" and "abc" are all usage errors.
    const qint64 id = args.takeFirst().toLongLong(&numbered);
    if (!numbered || id <= 0)
        return LogUsage(QStringLiteral("resans nummer är ett positivt heltal"));
    bool missing = false;
    TripNoteChanges changes;
    changes.TravelType = TakeOption(args, QStringLiteral("--type"), missing);
    changes.Errand = TakeOption(args, QStringLiteral("--errand"), missing);
    changes.Visited = TakeOption(args, QStringLiteral("--visited"), missing);
    changes.Note = TakeOption(args, QStringLiteral("--note"), missing);
    changes.OdometerStart = TakeOption(args, QStringLiteral("--odometer"), missing);
    changes.OdometerEnd = TakeOption(args, QStringLiteral("--odometer-end"), missing);
    // A missing value is reported before leftovers, so a trailing "--note" gives the missing-value
    // message.
    if (missing)
        return LogUsage(QStringLiteral("ett val saknar sitt värde"));
    if (!args.isEmpty())
        return LogUsage(QStringLiteral("okänt argument: %1").arg(args.first()));

    CliArchive archive;
    if (!archive.Open())
        return 1;
    std::vector<ArchivedTrip> trips;
    QString why;
    if (!archive.Archive().Trips(trips, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // All trips are read from the archive and searched linearly for the id.
    const auto trip = std::find_if(trips.begin(), trips.end(), [id](const ArchivedTrip& t) { return t.Id == id; });
    if (trip == trips.end()) {
        std::fprintf(stderr, "Resa %lld finns inte i arkivet\n", static_cast<long long>(id));
        return 1;
    }
    TripNotes notes = trip->Notes;
    // A change that ApplyNoteChanges rejects becomes a usage error with its reason, and nothing is
    // saved.
    if (!ApplyNoteChanges(changes, notes, why))
        return LogUsage(why);
    if (!archive.Archive().SaveNotes(id, notes, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    PrintText(QStringLiteral("Resa %1 sparad\n").arg(id));
    return 0;
}

const LogSubcommandRegistration reg(QStringLiteral("edit"), Edit);

} // namespace
