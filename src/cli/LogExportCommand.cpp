#include "LogCommand.h"

#include "config/PrivateFiles.h"
#include "drivelog/TripExports.h"

#include <cstdio>

namespace {

// The archive's trips of a year or a range as GPX, KML, GeoJSON or the tax agency's CSV, written
// whole or not at all, readable by the owner only.
int Export(CliContext&, QStringList args)
{
    bool missing = false;
    const std::optional<QString> formatName = TakeOption(args, QStringLiteral("--format"), missing);
    QString why;
    const std::optional<TripPeriod> period = TakePeriod(args, why, false);
    if (!period)
        return LogUsage(why);
    if (!formatName)
        return LogUsage(QStringLiteral("ange --format gpx, kml, geojson eller csv"));
    const std::optional<TripExportFormat> format = TripExportFormatNamed(*formatName);
    if (!format)
        return LogUsage(QStringLiteral("okänt format: %1").arg(*formatName));
    if (args.size() != 1 || args.first().isEmpty() || args.first().startsWith(QStringLiteral("--")))
        return LogUsage(QStringLiteral("ange en fil att skriva"));
    const QString file = args.first();
    CliArchive archive;
    if (!archive.Open())
        return 1;
    LogListing listing;
    if (!archive.Archive().Listing(*period, listing, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    if (!PrivateFiles::Write(file, ExportTrips(listing, *format), why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    PrintText(QStringLiteral("%1 resor sparade i %2\n").arg(listing.Trips.size()).arg(file));
    return 0;
}

const LogSubcommandRegistration reg(QStringLiteral("export"), Export);

} // namespace
