#pragma once

#include "CliCommand.h"

#include "drivelog/DriveLogArchive.h"
#include "store/LocalStore.h"

#include <QStringList>

#include <functional>
#include <map>
#include <optional>

// "log": the drive-log archive on this computer, no device needed. Each subcommand registers
// itself from its own file.
using LogSubcommand = std::function<int(CliContext&, QStringList args)>;

std::map<QString, LogSubcommand>& LogSubcommands();

struct LogSubcommandRegistration {
    LogSubcommandRegistration(const QString& name, LogSubcommand handler)
    {
        LogSubcommands()[name] = std::move(handler);
    }
};

// The usage error of "log", with what was wrong.
int LogUsage(const QString& why);

// The archive opened for one command; says on stderr why when it cannot be.
class CliArchive {
public:
    bool Open();
    DriveLogArchive& Archive() { return archive; }

private:
    LocalStore store;
    DriveLogArchive archive{store};
};

// Takes "--year N", "--month N", "--from DATE" and "--to DATE" (yyyy-mm-dd) out of args. Nothing
// when one of them is malformed (the reason in why).
std::optional<TripPeriod> TakePeriod(QStringList& args, QString& why, bool withMonth);

// Takes "name VALUE" out of args; the value, or nothing when the option is not there. missing is
// set when the option is there without a value.
std::optional<QString> TakeOption(QStringList& args, const QString& name, bool& missing);

// Prints text on stdout as it is.
void PrintText(const QString& text);
