/*
 * Builds CSV bytes. Quoted quotes a cell only when needed, CsvText turns formula-like text into
 * plain text, and ListSeparator picks the separator from the decimal mark. CsvDocument joins CRLF
 * lines behind a byte-order mark, and TripsCsv lays out the trip columns.
 */
#include "drivelog/LogCsv.h"

#include "drivelog/LogTable.h"

namespace {

QString Quoted(const QString& cell, QChar separator)
{
    if (!cell.contains(separator) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r')))
        return cell;
    QString escaped = cell;
    // Inner quotes are doubled: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString IsoLocal(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    // A fixed offset makes the ISO text carry the offset explicitly.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QString CsvText(const QString& cell)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!cell.isEmpty() && formulaStarts.contains(cell.front()))
        return QLatin1Char('\'') + cell;
    return cell;
}

QChar ListSeparator(const QLocale& locale)
{
    return locale.decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QByteArray CsvDocument(const QStringList& header, const std::vector<QStringList>& rows, const QLocale& locale)
{
    const QChar separator = ListSeparator(locale);
    const auto line = [&](const QStringList& cells) {
        QStringList quoted;
        for (const QString& cell : cells)
            quoted << Quoted(cell, separator);
        return quoted.join(separator) + QStringLiteral("\r\n");
    };
    QString text = line(header);
    for (const QStringList& row : rows)
        text += line(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray TripsCsv(const LogListing& listing, const QLocale& locale)
{
    const bool withType = AnyBusinessOrPrivate(listing);
    const bool withDriver = AnyDriver(listing);
    // Drops the driver (last) column and then the type (first) column. The header goes through the
    // same function so the columns stay aligned.
    const auto shown = [&](QStringList cells) {
        if (!withDriver)
            cells.removeLast();
        if (!withType)
            cells.removeFirst();
        return cells;
    };
    const QStringList types = DeviceTravelTexts(listing);
    std::vector<QStringList> rows;
    for (size_t i = 0; i < listing.Trips.size(); ++i) {
        const LoggerDataStruct& trip = listing.Trips[i];
        rows.push_back(shown({types[qsizetype(i)], TripKilometres(trip, locale), CsvText(listing.StartPlaceName(i)),
                              IsoLocal(trip.StartTid), CsvText(listing.EndPlaceName(i)), IsoLocal(trip.SlutTid),
                              TripAverageSpeed(trip, locale), TripDriver(trip)}));
    }
    return CsvDocument(shown(TripHeaders()), rows, locale);
}
