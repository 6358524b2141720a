// Ctrl-C (SIGINT) on the command line: the run stops where it is, ends with the interruption's
// lines instead of its success line, exits 1, and never leaves the terminal without its echo.

#include "UpdateCli.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <termios.h>

namespace {

QStringList Lines(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The first Ctrl-C at the hidden PIN prompt ends the prompt and the command, the echo back on.
TEST_F(UpdateDatabaseCli, CtrlCAtThePinPromptEndsTheCommandWithTheEchoBack)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess cli;
    cli.setChildProcessModifier([slave] { ::dup2(slave, STDIN_FILENO); });
    Start(cli, {QStringLiteral("reset-counters"), QStringLiteral("--trip")});
    ASSERT_TRUE(cli.waitForStarted());
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("Pinkod: ") && clock.elapsed() < 60000 && cli.state() == QProcess::Running) {
        cli.waitForReadyRead(100);
        err += cli.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("Pinkod: ")) << err.toStdString();
    termios asking{};
    ASSERT_EQ(::tcgetattr(slave, &asking), 0);
    EXPECT_EQ(asking.c_lflag & ECHO, 0u) << "the PIN is typed without echo";

    ::kill(pid_t(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    const QStringList out = Lines(cli.readAllStandardOutput());
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.last(), QStringLiteral("Operationen avbruten av användaren"));
    EXPECT_FALSE(out.contains(QStringLiteral("Klar!")));
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "the echo is back";
    EXPECT_FALSE(DeviceWritten());
    ::close(slave);
    ::close(master);
}

// A listing stopped by Ctrl-C while the log is read: no success line, no CSV, exit 1.
TEST_F(UpdateDatabaseCli, AnInterruptedListingFailsAndWritesNoCsv)
{
    const QString csv = home.filePath(QStringLiteral("resor.csv"));
    QProcess cli;
    // The device reads the log in blocks; the interrupt comes with the first of them.
    dev->emulator.OnCommand("e", 2, [&cli] { ::kill(pid_t(cli.processId()), SIGINT); });
    Start(cli, {QStringLiteral("list-log"), QStringLiteral("--csv"), csv});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    const QStringList out = Lines(cli.readAllStandardOutput());
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.last(), QStringLiteral("Operationen avbruten av användaren")) << qPrintable(out.join(QLatin1Char('\n')));
    EXPECT_FALSE(out.contains(QStringLiteral("Operation slutförd")));
    EXPECT_FALSE(QFile::exists(csv));
}

// An interrupt the moment the program catches it, before any command has begun its work: a device
// command and one without a device both end with the interruption's line and status 1, and
// nothing is written to the device.
TEST_F(UpdateDatabaseCli, AnInterruptAsTheProgramStartsEndsItWithTheInterruptionsLine)
{
    for (const QStringList& command : {QStringList{QStringLiteral("info")}, QStringList{QStringLiteral("ports")},
                                       QStringList{QStringLiteral("--yes"), QStringLiteral("update-database")}}) {
        QProcess cli;
        Start(cli, command);
        ASSERT_TRUE(cli.waitForStarted());
        const QString status = QStringLiteral("/proc/%1/status").arg(cli.processId());
        // Its handlers are the program's first act; before that only the dynamic loader runs.
        const auto catchesInterrupts = [&status] {
            QFile file(status);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("SigCgt:"))
                    return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1) & 1) != 0;
            return false;
        };
        QElapsedTimer clock;
        clock.start();
        while (!catchesInterrupts() && cli.state() == QProcess::Running && clock.elapsed() < 30000)
            QThread::msleep(1);
        ::kill(pid_t(cli.processId()), SIGINT);
        ASSERT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << qPrintable(command.join(QLatin1Char(' ')));
        EXPECT_EQ(cli.exitCode(), 1) << qPrintable(command.join(QLatin1Char(' ')));
        const QStringList out = Lines(cli.readAllStandardOutput());
        ASSERT_FALSE(out.isEmpty()) << qPrintable(command.join(QLatin1Char(' ')));
        EXPECT_EQ(out.last(), QStringLiteral("Operationen avbruten av användaren")) << qPrintable(out.join(QLatin1Char('\n')));
    }
    EXPECT_FALSE(DeviceWritten());
}
