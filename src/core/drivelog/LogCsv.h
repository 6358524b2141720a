#pragma once

#include "drivelog/LogListing.h"

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QStringList>

#include <vector>

// The trips as a spreadsheet opens them, built from the trips themselves: UTF-8 with a
// byte-order mark, the locale's list separator, a header row, numbers with the locale's decimal
// mark, times in ISO 8601 local time with the offset from UTC. The columns are the trips grid's
// (device values only), "Restyp" and "Förare" only when a trip has one.
QByteArray TripsCsv(const LogListing& listing, const QLocale& locale = QLocale());

// ";" where the decimal mark is a comma (so numbers need no quotes), else ",".
QChar ListSeparator(const QLocale& locale);

// A CSV document in the form above: the header, then a line per row. Cells that hold the
// separator, quotes or line breaks are quoted.
QByteArray CsvDocument(const QStringList& header, const std::vector<QStringList>& rows, const QLocale& locale);

// Text from outside (a place name from the server, the owner's own words) that would start a
// formula is kept as text.
QString CsvText(const QString& cell);

// A moment in ISO 8601 local time with its offset ("2026-06-10T07:00:00+02:00").
QString IsoLocal(const QDateTime& time);
