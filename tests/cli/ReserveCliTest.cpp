/*
 * Runs the CLI's reserve command as a separate process against a settings file in a temporary
 * directory. Reserve puts the settings path before each argument list, so after every run the test
 * can read the stored count back through UserSettings on the same file.
 */
#include "CliRun.h"
#include "QtPrinters.h"

#include "app/UserSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

CliRun Reserve(const QString& settings, const QStringList& arguments)
{
    return RunCli(QStringLiteral(PELKORLOADER_CLI_PATH),
                  QStringList{QStringLiteral("--settings"), settings, QStringLiteral("reserve")} + arguments);
}

} // namespace

TEST(ReserveCommand, SetsTheCountWithinItsRangeAndRefusesAnythingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PelkorLoader.ini"));
    const UserSettings settings(path);

    // 0 and 50000 are both ends of the accepted range. 120 goes last, so the refusals below can
    // check that the stored count stays at 120.
    for (const int value : {0, 50000, 120}) {
        const CliRun run = Reserve(path, {QString::number(value)});
        EXPECT_EQ(run.exitCode, 0) << value;
        EXPECT_EQ(run.out, QStringList{QStringLiteral("Reserverat minne för nya positioner: %1").arg(value)});
        EXPECT_EQ(settings.PersonalCams(), value);
    }
    // Each of these fails: no argument, below the range, one above it, a word, and two numbers.
    // Each must exit 2, print both the range and the usage line on stderr, and leave the stored
    // count alone.
    for (const QStringList& bad : {QStringList{}, QStringList{QStringLiteral("-1")}, QStringList{QStringLiteral("50001")},
                                   QStringList{QStringLiteral("tio")}, QStringList{QStringLiteral("1"), QStringLiteral("2")}}) {
        const CliRun run = Reserve(path, bad);
        EXPECT_EQ(run.exitCode, 2) << bad.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("från 0 till 50000"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("användning: pelkorloader-cli reserve N"))) << run.err.toStdString();
        EXPECT_EQ(settings.PersonalCams(), 120);
    }
}
