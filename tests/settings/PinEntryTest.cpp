/*
 * Checks PinEntryMatches: typed text matches only when it is exactly four digits whose number
 * equals the PIN, so "815" fails for 815, and no four digits reach 10000.
 */
#include "settings/PinEntry.h"

#include <gtest/gtest.h>

TEST(PinEntry, FourCharactersReadingAsThePin)
{
    struct Case {
        const char* typed;
        int32_t pin;
        bool matches;
    };
    const Case cases[] = {
        {"1234", 1234, true}, {"0815", 815, true},  {"815", 815, false},   {"01234", 1234, false},
        {"12a4", 1234, false}, {"", 0, false},      {"0000", 0, true},     {"1234", 1235, false},
        {"9999", 10000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinEntryMatches(QString::fromLatin1(c.typed), c.pin), c.matches) << c.typed << " " << c.pin;
}
