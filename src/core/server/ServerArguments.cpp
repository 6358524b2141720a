#include "server/ServerArguments.h"

#include "common/LocaleFormat.h"

QString CoordinateArgument(double latitude, double longitude, const QLocale& locale)
{
    // The server reads the sign as an ASCII minus whatever the decimal mark.
    return FormatFixed(latitude, 5, locale) + QLatin1Char(';') + FormatFixed(longitude, 5, locale);
}
