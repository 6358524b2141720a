#pragma once

#include "UpdateFixture.h"

#include "CliRun.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <pty.h>
#include <unistd.h>

// pelkorloader-cli against the same emulated Pelkor and vendor stand-in, as a user runs it from a
// script: no terminal on stdin.
class UpdateDatabaseCli : public UpdateFixture {
public:
    UpdateDatabaseCli()
    {
        installation = home.filePath(QStringLiteral("installation.ini"));
        WriteInstallationFile(installation, vendor.Server().InstallationIni(), dev->emulator);
    }

    void Start(QProcess& cli, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(PELKORLOADER_CLI_PATH),
                  QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                              settings.Path()} + arguments);
        cli.closeWriteChannel();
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
        Start(cli, arguments);
        const CliRun run = FinishCli(cli);
        if (master >= 0) {
            ::close(slave);
            ::close(master);
        }
        return run;
    }

    QString installation;
};

