/*
 * Turns numbers and dates into text for display. Numbers go through QString::number in fixed
 * notation, and then the full stop is swapped for the locale's decimal mark, so no digit grouping
 * appears. Dates and times use the locale's short format.
 */
#include "common/LocaleFormat.h"

#include <cmath>

QString FormatFixed(double value, int decimals, const QLocale& locale)
{
    QString text = QString::number(value, 'f', decimals);
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

QString FormatCoordinate(double value, const QLocale& locale)
{
    constexpr int Decimals = 5;
    constexpr int SignificantDigits = 8;
    if (std::isfinite(value) && value != 0.0) {
        // Rounds to 8 significant digits when 5 decimals would give more. For 12345.678912 there
        // are 5 integer digits, so kept is 3 and the value becomes 12345.679, printed as
        // 12345.67900. Zero and non-finite values skip this, since log10 of zero is not finite.
        const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        const int kept = SignificantDigits - integerDigits;
        if (kept < Decimals) {
            const double scale = std::pow(10.0, kept);
            value = std::round(value * scale) / scale;
        }
    }
    return FormatFixed(value, Decimals, locale);
}

QString FormatShortDate(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString FormatShortTime(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, QLocale::ShortFormat);
}

QString FormatShortDateTime(const QDateTime& dateTime, const QLocale& locale)
{
    return locale.toString(dateTime, QLocale::ShortFormat);
}
