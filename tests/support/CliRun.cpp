/*
 * Runs a command-line program to its end, optionally feeding it standard input first, and collects
 * its exit code and output.
 */
#include "CliRun.h"

#include <QProcess>

CliRun RunCli(const QString& program, const QStringList& arguments, const QByteArray& stdinText)
{
    QProcess cli;
    cli.start(program, arguments);
    if (!stdinText.isEmpty())
        cli.write(stdinText);
    // Closing the write channel gives the program end of file, so a program reading standard input
    // does not wait for more.
    cli.closeWriteChannel();
    return FinishCli(cli);
}

CliRun FinishCli(QProcess& cli)
{
    CliRun run;
    if (!cli.waitForFinished(120000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitCode();
    run.out = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}
