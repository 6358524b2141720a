#pragma once

#include "config/InstallationSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

// What every command of pelkorloader-cli receives: the global options already taken off.
struct CliContext {
    QString installationFile;
    InstallationSettings installation; // read from installationFile, or found in the usual places
    QString settingsFile;
    QString traceFile; // --trace FILE: every byte on the serial line, for support
    bool yes = false;
    QStringList args; // the command's own arguments
};

// The options that come before the command, as --help shows them.
inline const QString GlobalOptionsUsage = QStringLiteral("[--installation FIL] [--settings FIL] [--yes] [--trace FIL]");

// Exit codes: 0 the flow ended with its success line, 1 with a failure line, 2 usage error.
using CliHandler = std::function<int(CliContext&)>;

struct CliCommandInfo {
    QString usage;
    CliHandler handler;
};

// Commands register themselves from their own file, so adding one touches nothing else.
std::map<QString, CliCommandInfo>& CliCommands();

// Says on stderr what was wrong with a command's arguments (nothing when why is empty) and how the
// command is used; gives the exit code of a usage error.
int UsageError(const QString& command, const QString& why = {});

struct CliCommandRegistration {
    CliCommandRegistration(const QString& name, const QString& usage, CliHandler handler)
    {
        CliCommands()[name] = CliCommandInfo{usage, std::move(handler)};
    }
};
