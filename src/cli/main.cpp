#include "CliCommand.h"
#include "Completion.h"
#include "InterruptCancels.h"

#include "config/InstallationSettings.h"
#include "config/PrivateFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

std::map<QString, CliCommandInfo>& CliCommands()
{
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
    return 2;
}

namespace {

void printUsage(FILE* to)
{
    std::fprintf(to, "användning: pelkorloader-cli %s KOMMANDO [val]\n\nkommandon:\n", qPrintable(GlobalOptionsUsage));
    for (const auto& [name, info] : CliCommands())
        std::fprintf(to, "  %s\n", qPrintable(info.usage));
}

} // namespace

int main(int argc, char** argv)
{
    InterruptCancels::CatchFromStart();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    CliContext context;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--yes")) {
            context.yes = true;
        } else if (option == QStringLiteral("--installation") && !args.isEmpty()) {
            context.installationFile = args.takeFirst();
        } else if (option == QStringLiteral("--settings") && !args.isEmpty()) {
            context.settingsFile = args.takeFirst();
        } else if (option == QStringLiteral("--trace") && !args.isEmpty()) {
            context.traceFile = args.takeFirst();
            // Made owner-only now: a command that attaches no device writes nothing more to it.
            QString error;
            if (QFile probe(context.traceFile); !PrivateFiles::OpenOwnerOnly(probe, QIODevice::Truncate, error)) {
                std::fprintf(stderr, "pelkorloader-cli: spårfilen %s kan inte skrivas\n", qPrintable(context.traceFile));
                return 2;
            }
        } else if (option == CompleteOption) {
            PrintCompletion(args);
            return 0;
        } else if (option == QStringLiteral("--help")) {
            printUsage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "pelkorloader-cli: okänt val %s\n", qPrintable(option));
            printUsage(stderr);
            return 2;
        }
    }
    if (args.isEmpty()) {
        printUsage(stderr);
        return 2;
    }
    const QString name = args.takeFirst();
    const auto command = CliCommands().find(name);
    if (command == CliCommands().end()) {
        std::fprintf(stderr, "pelkorloader-cli: okänt kommando %s\n", qPrintable(name));
        printUsage(stderr);
        return 2;
    }
    context.args = args;

    try {
        context.installation = InstallationSettings::Load(context.installationFile);
    } catch (const InstallationError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (context.installation.SecretsReadableByOthers())
        std::fprintf(stderr, "Varning: %s innehåller lösenord men kan läsas av andra användare (chmod 600)\n",
                     qPrintable(context.installation.SourceFile));
    return InterruptCancels::ExitStatus(command->second.handler(context));
}
