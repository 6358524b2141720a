/*
 * Checks that CountryTally starts its lines with the Fartkameror heading, follows it with counts
 * in a fixed order (Swedish, Finnish, Norwegian, Danish, Estonian, Latvian, Lithuanian, Icelandic,
 * Faroese), and puts every other code last under Övriga. That includes ax, de, br, ae and the
 * empty code, five in this run. A tally with nothing added gives only the heading.
 */
#include "database/CountryTally.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(CountryTally, FixedOrderOthersLastEmptyCountriesLeftOut)
{
    CountryTally tally;
    for (const char* code : {"de", "se", "fo", "se", "is", "fi", "ax", "", "lt", "no", "dk", "ee", "lv", "br", "ae", "se"})
        tally.Add(QString::fromLatin1(code));
    EXPECT_EQ(tally.Lines(), (QStringList{QStringLiteral("Fartkameror"), QStringLiteral("Svenska 3"), QStringLiteral("Finska 1"),
                                          QStringLiteral("Norska 1"), QStringLiteral("Danska 1"), QStringLiteral("Estniska 1"),
                                          QStringLiteral("Lettiska 1"), QStringLiteral("Litauiska 1"), QStringLiteral("Isländska 1"),
                                          QStringLiteral("Färöiska 1"), QStringLiteral("Övriga 5")}));
    EXPECT_EQ(CountryTally().Lines(), QStringList{QStringLiteral("Fartkameror")});
}
