/*
 * Checks how LogDateCheck, built with the fixed clock logfix::Now, judges the six date and time
 * bytes a device reports. A table of cases gives the expected verdict, the date bytes after the
 * call (rewritten when the date is moved by whole 1024-week periods), the resulting UTC moment and
 * the two flags the check sets. Two further tests cover the moment given for a rejected date and
 * the before-and-after dates kept for a move.
 */
#include "LogFixtures.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <string>

namespace {

QDateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

struct Ymd {
    uint8_t Year, Month, Day;
};

struct DateCase {
    const char* what;
    DATETIME in;
    bool good;
    Ymd out;            // the date bytes after the call
    QDateTime utc;      // the moment DateTime names (when good)
    bool adjusted;
    bool bug;
};

// Lets gtest print a case by its description instead of dumping the struct's bytes.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.what;
}

class GoodDateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(GoodDateTimeTable, JudgesAndMovesDeviceTimes)
{
    const DateCase& c = GetParam();
    LogDateCheck check(logfix::Now);
    // The bytes are copied because GoodDateTime rewrites the date bytes it is handed when it moves
    // the date.
    DATETIME t = c.in;
    QDateTime result;
    EXPECT_EQ(check.GoodDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, result), c.good);
    EXPECT_EQ(t.Year, c.out.Year);
    EXPECT_EQ(t.Month, c.out.Month);
    EXPECT_EQ(t.Day, c.out.Day);
    EXPECT_EQ(check.AutoAdjustDateTime, c.adjusted);
    EXPECT_EQ(check.Date7168Bug, c.bug);
    if (c.good) {
        EXPECT_EQ(result, c.utc);
    }
}

// Now is 2026-06-15 12:00 UTC, and one period is 1024 weeks, or 7168 days. 2006-10-16 plus 7168
// days is 2026-06-01. 2026-06-16 12:00:01, one second more than a day past Now, goes back 7168
// days to 2006-10-31 12:00:01, while exactly one day ahead stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodDateTimeTable,
    ::testing::Values(
        DateCase{"a date of this period stays", {26, 6, 1, 8, 30, 15}, true, {26, 6, 1}, Utc(2026, 6, 1, 8, 30, 15), false, false},
        // A little more than 1 024 weeks before now, exactly one period before 2026-06-01: moved forward one period, the bytes rewritten.
        DateCase{"week roll-over", {6, 10, 16, 8, 0, 0}, true, {26, 6, 1}, Utc(2026, 6, 1, 8), true, false},
        // Year byte 80 is 1980: two periods forward.
        DateCase{"80 is 1980", {80, 1, 6, 0, 0, 0}, true, {19, 4, 7}, Utc(2019, 4, 7), true, false},
        // Year byte 79 is 2079, in the future: moved back into the last period.
        DateCase{"79 is 2079", {79, 6, 1, 0, 0, 0}, true, {20, 7, 16}, Utc(2020, 7, 16), true, false},
        // The computer's clock may be a little behind the device's: the trip in progress stays.
        DateCase{"a second ahead of the clock stays", {26, 6, 15, 12, 0, 1}, true, {26, 6, 15}, Utc(2026, 6, 15, 12, 0, 1), false, false},
        DateCase{"a day ahead of the clock stays", {26, 6, 16, 12, 0, 0}, true, {26, 6, 16}, Utc(2026, 6, 16, 12), false, false},
        DateCase{"more than a day ahead is moved back", {26, 6, 16, 12, 0, 1}, true, {6, 10, 31}, Utc(2006, 10, 31, 12, 0, 1), true, false},
        DateCase{"March 2060 is the date fault", {60, 3, 10, 9, 0, 0}, false, {60, 3, 10}, {}, false, true},
        DateCase{"March 2059 is only a future date", {59, 3, 10, 9, 0, 0}, true, {19, 12, 9}, Utc(2019, 12, 9, 9), true, false},
        DateCase{"month 13", {26, 13, 1, 0, 0, 0}, false, {26, 13, 1}, {}, false, false},
        DateCase{"30 February", {26, 2, 30, 0, 0, 0}, false, {26, 2, 30}, {}, false, false},
        DateCase{"hour 24", {26, 6, 1, 24, 0, 0}, false, {26, 6, 1}, {}, false, false}),
    [](const auto& param) {
        // Builds each test name from the description, replacing anything not a letter or digit
        // with an underscore, since gtest accepts only such names. The cast keeps isalnum defined
        // for bytes above 127.
        std::string name;
        for (const char* c = param.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(GoodDateTime, InvalidDateGivesTheStartOf2000)
{
    LogDateCheck check(logfix::Now);
    uint8_t y = 26, mo = 2, d = 30, h = 0, mi = 0, s = 0;
    QDateTime result;
    ASSERT_FALSE(check.GoodDateTime(y, mo, d, h, mi, s, result));
    // A rejected date yields 2000-01-01 00:00 in local time, since a QDateTime built without a
    // time spec is local, unlike the UTC moments of accepted dates.
    EXPECT_EQ(result, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

TEST(GoodDateTime, KeepsTheMoveItMade)
{
    LogDateCheck check(logfix::Now);
    uint8_t y = 6, mo = 10, d = 16, h = 8, mi = 0, s = 0;
    QDateTime result;
    ASSERT_TRUE(check.GoodDateTime(y, mo, d, h, mi, s, result));
    EXPECT_EQ(check.BadDate, Utc(2006, 10, 16, 8));
    EXPECT_EQ(check.GoodDate, Utc(2026, 6, 1, 8));
}

} // namespace
