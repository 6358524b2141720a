/*
 * Entry point of the command-line tool. Commands register themselves in the map that CliCommands
 * returns. main first arranges interrupt handling, then takes the global options, answers help and
 * loads the installation settings. Finally it calls the named command's handler and passes its
 * status through InterruptCancels::ExitStatus and StatusAfterWritingStdout.
 */
#include "CliCommand.h"
#include "CommandHelp.h"
#include "GlobalOptions.h"
#include "InterruptCancels.h"

#include "config/InstallationSettings.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

std::map<QString, CliCommandInfo>& CliCommands()
{
    // A function-local static, so a registration made from another file's static object finds the
    // map already built, whatever order the files are initialized in.
    static std::map<QString, CliCommandInfo> commands;
    return commands;
}

int UsageError(const QString& command, const QString& why)
{
    if (!why.isEmpty())
        std::fprintf(stderr, "pelkorloader-cli %s: %s\n", qPrintable(command), qPrintable(why));
    const auto known = CliCommands().find(command);
    std::fprintf(stderr, "användning: pelkorloader-cli %s\n",
                 qPrintable(known == CliCommands().end() ? command : known->second.usage));
    // Usage errors exit with 2, apart from the 1 that commands return when a run fails.
    return 2;
}

int main(int argc, char** argv)
{
    InterruptCancels::CatchFromStart();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    CliContext context;
    if (const std::optional<int> ended = TakeGlobalOptions(args, context))
        return StatusAfterWritingStdout(*ended);
    if (args.isEmpty()) {
        PrintProgramHelp(stderr);
        return 2;
    }
    const QString name = args.takeFirst();
    // help followed by an unknown name is not answered here. It falls through to the command
    // lookup below.
    if (name == QStringLiteral("help") && (args.isEmpty() || CliCommands().count(args.first()) > 0)) {
        if (args.isEmpty())
            PrintProgramHelp(stdout);
        else
            PrintCommandHelp(stdout, args.first());
        return StatusAfterWritingStdout(0);
    }
    const auto command = CliCommands().find(name);
    if (command == CliCommands().end()) {
        std::fprintf(stderr, "pelkorloader-cli: okänt kommando %s (pelkorloader-cli --help visar kommandona)\n",
                     qPrintable(name));
        return 2;
    }
    // Help for a command is printed before the installation settings are loaded, so it does not
    // depend on a readable installation file.
    if (AsksForHelp(args)) {
        PrintCommandHelp(stdout, name);
        return StatusAfterWritingStdout(0);
    }
    context.args = args;

    try {
        // A broken installation file stops the run with 2 before any command is run.
        context.installation = InstallationSettings::Load(context.installationFile);
    } catch (const InstallationError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // This is only a warning; the command still runs.
    if (context.installation.SecretsReadableByOthers())
        std::fprintf(stderr, "Varning: %s innehåller lösenord men kan läsas av andra användare (chmod 600)\n",
                     qPrintable(context.installation.SourceFile));
    // The interruption's line comes first; a full standard output fails the run after it.
    return StatusAfterWritingStdout(InterruptCancels::ExitStatus(command->second.handler(context)));
}
