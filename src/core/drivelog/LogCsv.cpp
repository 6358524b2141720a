#include "drivelog/LogCsv.h"

#include "drivelog/LogTable.h"

namespace {

QString IsoLocal(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// Place names come from the server: one starting like a formula must not run as one.
QString AsText(const QString& cell)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!cell.isEmpty() && formulaStarts.contains(cell.front()))
        return QLatin1Char('\'') + cell;
    return cell;
}

QString Quoted(const QString& cell, QChar separator)
{
    if (!cell.contains(separator) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r')))
        return cell;
    QString escaped = cell;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QChar ListSeparator(const QLocale& locale)
{
    return locale.decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QByteArray TripsCsv(const LogListing& listing, const QLocale& locale)
{
    LogTable table = TripTable(listing, locale);
    for (size_t i = 0; i < table.Rows.size(); ++i) {
        QStringList& row = table.Rows[i];
        row[TripColumn::StartTime] = IsoLocal(listing.Trips[i].StartTid);
        row[TripColumn::EndTime] = IsoLocal(listing.Trips[i].SlutTid);
        row[TripColumn::StartPlace] = AsText(row[TripColumn::StartPlace]);
        row[TripColumn::EndPlace] = AsText(row[TripColumn::EndPlace]);
    }
    const QChar separator = ListSeparator(locale);
    const auto line = [&](const QStringList& cells) {
        QStringList quoted;
        for (const QString& cell : cells)
            quoted << Quoted(cell, separator);
        return quoted.join(separator) + QStringLiteral("\r\n");
    };
    QString text = line(table.ShownHeaders());
    for (size_t row = 0; row < table.Rows.size(); ++row)
        text += line(table.ShownCells(row));
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
