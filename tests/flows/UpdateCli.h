#pragma once

#include "UpdateFixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <pty.h>
#include <unistd.h>

struct CliRun {
    int exitCode = -1;
    QStringList out; // stdout: the log lines
    QString err;
};

// pelkorloader-cli against the same emulated Pelkor and vendor stand-in, as a user runs it from a
// script: no terminal on stdin.
class UpdateDatabaseCli : public UpdateFixture {
public:
    UpdateDatabaseCli()
    {
        installation = home.filePath(QStringLiteral("installation.ini"));
        QFile file(installation);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(vendor.Server().InstallationIni().toUtf8());
            file.write(QStringLiteral("[Device]\nSysfsRoot=%1\nDevRoot=%2\n")
                           .arg(dev->emulator.SysfsRoot(), dev->emulator.DevRoot())
                           .toUtf8());
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // With typed: stdin is a terminal on which those lines have been typed.
    CliRun Cli(const QStringList& arguments, const QByteArray& typed = {})
    {
        QProcess cli;
        int master = -1;
        int slave = -1;
        if (!typed.isEmpty()) {
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
                return {};
            cli.setChildProcessModifier([slave] { ::dup2(slave, STDIN_FILENO); });
            (void)!::write(master, typed.constData(), size_t(typed.size()));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(PELKORLOADER_CLI_PATH),
                  QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                              settings->Path()} + arguments);
        cli.closeWriteChannel();
        CliRun run;
        const bool finished = cli.waitForFinished(120000);
        if (master >= 0) {
            ::close(slave);
            ::close(master);
        }
        if (!finished) {
            cli.kill();
            cli.waitForFinished();
            return run;
        }
        run.exitCode = cli.exitCode();
        run.out = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(cli.readAllStandardError());
        return run;
    }

    QString installation;
};

