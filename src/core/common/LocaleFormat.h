#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// The one place numbers and dates are turned into text for the user. Numbers are written with
// the locale's decimal mark, a plain minus sign and no digit grouping; pass QLocale::c() where a
// full stop is required whatever the user's locale (web addresses, KML).

// Fixed notation with the given number of decimals.
QString FormatFixed(double value, int decimals, const QLocale& locale = QLocale());
// A coordinate: fixed notation with 5 decimals and at most 8 significant digits.
QString FormatCoordinate(double value, const QLocale& locale = QLocale());

QString FormatShortDate(const QDate& date, const QLocale& locale = QLocale());
QString FormatShortTime(const QTime& time, const QLocale& locale = QLocale());
QString FormatShortDateTime(const QDateTime& dateTime, const QLocale& locale = QLocale());
