/*
 * Runs "log totals". It reads every archived trip and keeps those in the period from --year or
 * --from/--to; there is no --month here. It sums kilometres per year and prints the result as JSON
 * or as a text table.
 */
#include "JsonOutput.h"
#include "LogCommand.h"
#include "TextTable.h"

#include "common/LocaleFormat.h"
#include "drivelog/LogJson.h"

namespace {

// Business, private and other kilometres per year, from the archive.
int Totals(CliContext&, QStringList args)
{
    const bool json = TakeJsonOption(args);
    QString why;
    const std::optional<TripPeriod> period = TakePeriod(args, why, false);
    if (!period)
        return LogUsage(why);
    if (!args.isEmpty())
        return LogUsage(QStringLiteral("okänt argument: %1").arg(args.first()));
    CliArchive archive;
    std::vector<ArchivedTrip> trips;
    if (!archive.Open())
        return 1;
    if (!archive.Archive().Trips(trips, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // The filtering happens on the full trip list read above, and TotalsPerYear receives only the
    // trips in the period.
    const std::vector<YearTotals> totals = TotalsPerYear(TripsIn(trips, *period));
    if (json) {
        PrintJson(TotalsJson(totals));
        return 0;
    }
    std::vector<QStringList> rows;
    for (const YearTotals& year : totals)
        rows.push_back({QString::number(year.Year), QString::number(year.Trips), FormatFixed(year.BusinessKm, 1),
                        FormatFixed(year.PrivateKm, 1), FormatFixed(year.OtherKm, 1)});
    PrintText(TextTable({QStringLiteral("År"), QStringLiteral("Resor"), QStringLiteral("Tjänst (km)"),
                         QStringLiteral("Privat (km)"), QStringLiteral("Övrigt (km)")},
                        rows));
    return 0;
}

const LogSubcommandRegistration reg(QStringLiteral("totals"), Totals);

} // namespace
