/*
 * Counts country codes into ten fixed rows, the last of them a catch-all, and lists the rows that
 * are not empty, in row order, under a heading.
 */
#include "database/CountryTally.h"

namespace {

struct Row {
    const char* Code;
    const char* Label;
};

// Listing order; the last row takes everything else.
constexpr std::array<Row, 10> Rows{{{"se", "Svenska "},
                                    {"fi", "Finska "},
                                    {"no", "Norska "},
                                    {"dk", "Danska "},
                                    {"ee", "Estniska "},
                                    {"lv", "Lettiska "},
                                    {"lt", "Litauiska "},
                                    {"is", "Isländska "},
                                    {"fo", "Färöiska "},
                                    {nullptr, "Övriga "}}};

} // namespace

void CountryTally::Add(const QString& countryCode)
{
    size_t row = 0;
    // The last row's null code stops the search, so any code not listed, including an empty one,
    // counts in the last row.
    while (Rows[row].Code != nullptr && countryCode != QLatin1String(Rows[row].Code))
        ++row;
    ++FCounts[row];
}

QStringList CountryTally::Lines() const
{
    QStringList lines{QStringLiteral("Fartkameror")};
    // After Add("se") twice and Add("") once, the lines are "Fartkameror", "Svenska 2", "Övriga
    // 1". Each label's trailing blank separates it from the number.
    for (size_t row = 0; row < Rows.size(); ++row)
        if (FCounts[row] > 0)
            lines << QString::fromUtf8(Rows[row].Label) + QString::number(FCounts[row]);
    return lines;
}
