/*
 * Runs the built command-line program as a child process and checks its conventions. Help and
 * version go to stdout with exit 0. Usage errors go to stderr with exit 2 and name the word at
 * fault. A failed write to stdout becomes exit 1 with a line on stderr.
 */
#include "CliRun.h"
#include "QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Every test here starts the binary whose path the build passes in as PELKORLOADER_CLI_PATH, with
// no settings or installation file given.
CliRun Cli(const QStringList& arguments)
{
    return RunCli(QStringLiteral(PELKORLOADER_CLI_PATH), arguments);
}

} // namespace

// Help and version are answers, on stdout with exit 0, in every spelling a user tries.
TEST(CliHabits, HelpAndVersionAreAnswersNotUsageErrors)
{
    for (const QStringList& asked : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
                                     QStringList{QStringLiteral("help")}}) {
        const CliRun run = Cli(asked);
        EXPECT_EQ(run.exitCode, 0) << asked.join(u' ').toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // indexOf on the list matches a whole line, so the usage line must be exactly two spaces,
        // "doctor" and its flag. The description is expected on the very next line.
        const qsizetype doctor = run.out.indexOf(QStringLiteral("  doctor [--json]"));
        ASSERT_GE(doctor, 0);
        // Every command has its one-line description under its usage.
        EXPECT_TRUE(run.out.at(doctor + 1).startsWith(QStringLiteral("      säger varför"))) << run.out.at(doctor + 1).toStdString();
    }
    const CliRun version = Cli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringList{QStringLiteral("pelkorloader-cli 6.21 (PelkorLoader 6.21 260728)")});

    // Asking for one command's help either way round prints that command's usage as the first
    // line, with its description somewhere after.
    for (const QStringList& asked : {QStringList{QStringLiteral("info"), QStringLiteral("--help")},
                                     QStringList{QStringLiteral("help"), QStringLiteral("info")}}) {
        const CliRun run = Cli(asked);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.first().endsWith(QStringLiteral(" info [--json]"))) << run.out.join(u'\n').toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("visar enhetens information")));
    }
}

// A usage error says precisely what is wrong, on stderr, with exit 2.
TEST(CliHabits, AMissingValueIsNamed)
{
    // The "--settings --yes ports" case checks that a following option is not taken as the missing
    // value.
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{QStringLiteral("--installation")}, "--installation saknar sitt värde (--installation FIL)"},
        {{QStringLiteral("--settings"), QStringLiteral("--yes"), QStringLiteral("ports")}, "--settings saknar sitt värde"},
        {{QStringLiteral("--trace")}, "--trace saknar sitt värde (--trace FIL)"},
        {{QStringLiteral("--tyst"), QStringLiteral("ports")}, "okänt val --tyst"},
        {{QStringLiteral("lista")}, "okänt kommando lista"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.said;
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
    }
}

// Output that cannot be written makes the command fail, with a line on stderr saying so.
TEST(CliHabits, AWriteErrorOnStdoutFailsTheCommand)
{
    QProcess cli;
    // /dev/full fails every write with "no space left", so even the help text cannot be written
    // out. The expected exit is then 1, not the 0 that help normally gives.
    cli.setStandardOutputFile(QStringLiteral("/dev/full"));
    cli.start(QStringLiteral(PELKORLOADER_CLI_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError()).contains(QStringLiteral("standard ut kunde inte skrivas färdigt")));
}
