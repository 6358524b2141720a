#pragma once

#include "drivelog/LogListing.h"

#include <QByteArray>
#include <QChar>
#include <QLocale>

// The trips grid as a spreadsheet opens it: UTF-8 with a byte-order mark, the locale's list
// separator, a header row, numbers with the locale's decimal mark, times in ISO 8601 local time
// with the offset from UTC. Texts that hold the separator, quotes or line breaks are quoted; a
// place name that would start a formula is kept as text.
QByteArray TripsCsv(const LogListing& listing, const QLocale& locale = QLocale());

// ";" where the decimal mark is a comma (so numbers need no quotes), else ",".
QChar ListSeparator(const QLocale& locale);
