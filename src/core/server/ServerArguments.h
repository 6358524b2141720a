#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// The texts the callers send as REST arguments.

// A coordinate as ReverseGeo's `value`: latitude and longitude, each with 5 decimals in the given
// (the user's) locale, so the decimal mark may be a comma, joined by ";".
QString CoordinateArgument(double latitude, double longitude, const QLocale& locale = QLocale());
