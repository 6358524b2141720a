#include "JsonOutput.h"
#include "LogCommand.h"
#include "TextTable.h"

#include "common/PlainText.h"
#include "drivelog/LogJson.h"
#include "drivelog/LogTable.h"

namespace {

// The archive's trips as the log window's table, or as the document list-log writes.
int List(CliContext&, QStringList args)
{
    const bool json = TakeJsonOption(args);
    QString why;
    const std::optional<TripPeriod> period = TakePeriod(args, why, true);
    if (!period)
        return LogUsage(why);
    if (!args.isEmpty())
        return LogUsage(QStringLiteral("okänt argument: %1").arg(args.first()));
    CliArchive archive;
    if (!archive.Open())
        return 1;
    LogListing listing;
    if (!archive.Archive().Listing(*period, listing, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    if (json) {
        PrintJson(TripsJson(listing));
        return 0;
    }
    const LogTable trips = TripTable(listing);
    std::vector<QStringList> rows;
    for (size_t row = 0; row < trips.Rows.size(); ++row) {
        QStringList cells;
        // The owner's words and the server's names may hold anything: nothing acts on the terminal.
        for (const QString& cell : trips.ShownCells(row))
            cells << PlainText(cell);
        rows.push_back(cells);
    }
    PrintText(TextTable(trips.ShownHeaders(), rows));
    return 0;
}

const LogSubcommandRegistration reg(QStringLiteral("list"), List);

} // namespace
