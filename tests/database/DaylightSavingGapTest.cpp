#include "records/TimeStamp.h"
#include "database/ZipArchive.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Local time is Swedish for the test's duration.
class SwedishTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = qgetenv("TZ");
        hadTz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Stockholm");
        tzset();
    }
    void TearDown() override
    {
        if (hadTz)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray saved;
    bool hadTz = false;
};

uint32_t DosStamp(int year, int month, int day, int hour, int minute)
{
    return (uint32_t(year - 1980) << 25) | (uint32_t(month) << 21) | (uint32_t(day) << 16) | (uint32_t(hour) << 11)
        | (uint32_t(minute) << 5);
}

} // namespace

TEST_F(SwedishTime, AStampTheSpringChangeSkipsBecomesTheSameMomentInSummerTime)
{
    // 29 March 2026: clocks go from 02:00 straight to 03:00.
    const QDateTime fromZip = ZipFileDateToDateTime(DosStamp(2026, 3, 29, 2, 30));
    ASSERT_TRUE(fromZip.isValid());
    EXPECT_EQ(fromZip.toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC));
    EXPECT_EQ(fromZip.time(), QTime(3, 30));
    EXPECT_EQ(QLocale(QLocale::Swedish, QLocale::Sweden).toString(fromZip, QLocale::ShortFormat),
              QStringLiteral("2026-03-29 03:30"));

    const QDateTime fromRecord = TimeStampToDateTime(TimeStamp{2026, 3, 29, 2, 0, 0, 0});
    ASSERT_TRUE(fromRecord.isValid());
    EXPECT_EQ(fromRecord.time(), QTime(3, 0));

    // Times around the gap are read as they are.
    EXPECT_EQ(ZipFileDateToDateTime(DosStamp(2026, 3, 29, 1, 58)).time(), QTime(1, 58));
    EXPECT_EQ(ZipFileDateToDateTime(DosStamp(2026, 3, 29, 3, 0)).time(), QTime(3, 0));
    // The autumn hour that happens twice stays a valid time too.
    EXPECT_TRUE(ZipFileDateToDateTime(DosStamp(2026, 10, 25, 2, 30)).isValid());
}
