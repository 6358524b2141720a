/*
 * Handles the options written before the command name. TakeGlobalOptions consumes them from the
 * front of the arguments into the CliContext. It ends the run at once for help, version,
 * completion and usage errors, and a usage error exits with status 2. StatusAfterWritingStdout is
 * meant for the end of a run: a final flush of stdout that fails turns the exit status into a
 * failure.
 */
#include "GlobalOptions.h"

#include "CliCommand.h"
#include "CommandHelp.h"
#include "Completion.h"

#include "config/PrivateFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QCoreApplication>

namespace {

// The options that take a value, with the placeholder the usage gives it.
const std::pair<const char*, const char*> ValueOptions[] = {
    {"--installation", "FIL"}, {"--settings", "FIL"}, {"--trace", "FIL"}};

int UsageFailure(const QString& why)
{
    // The reason comes first, then the short usage, both on stderr.
    std::fprintf(stderr, "pelkorloader-cli: %s\n", qPrintable(why));
    std::fprintf(stderr, "användning: pelkorloader-cli %s KOMMANDO [val] (pelkorloader-cli --help visar kommandona)\n",
                 qPrintable(GlobalOptionsUsage));
    return 2;
}

bool TakesValue(const QString& option)
{
    // A linear search of ValueOptions by exact name.
    for (const auto& [name, placeholder] : ValueOptions) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

std::optional<int> TakeGlobalOptions(QStringList& args, CliContext& context)
{
    // The loop stops at the first word that does not start with '-', which is taken as the
    // command. A single dash is enough to be treated as an option here, so "-x" is reported as
    // unknown.
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--help") || option == QStringLiteral("-h")) {
            PrintProgramHelp(stdout);
            return 0;
        }
        if (option == QStringLiteral("--version")) {
            PrintVersion();
            return 0;
        }
        if (option == CompleteOption) {
            // Every word after --complete is treated as the typed line, including words that look
            // like options, and none of them is parsed as a global option.
            PrintCompletion(args);
            return 0;
        }
        if (option == QStringLiteral("--yes")) {
            context.yes = true;
            continue;
        }
        // "-h" was handled above, so any other option not in ValueOptions is unknown.
        if (!TakesValue(option))
            return UsageFailure(QCoreApplication::translate("GlobalOptions", "okänt val %1").arg(option));
        // A value that looks like another option is one left out, not a file named "--yes".
        if (args.isEmpty() || args.first().startsWith(QStringLiteral("--"))) {
            // The entry is always found, because TakesValue just matched the option against the
            // same table.
            const auto entry = std::find_if(std::begin(ValueOptions), std::end(ValueOptions),
                                            [&](const auto& o) { return option == QLatin1String(o.first); });
            // A bare "--settings" at the end prints "--settings saknar sitt värde (--settings
            // FIL)".
            return UsageFailure(QCoreApplication::translate("GlobalOptions", "%1 saknar sitt värde (%1 %2)").arg(option, QLatin1String(entry->second)));
        }
        const QString value = args.takeFirst();
        if (option == QStringLiteral("--installation")) {
            context.installationFile = value;
        } else if (option == QStringLiteral("--settings")) {
            context.settingsFile = value;
        } else {
            context.traceFile = value;
            // Made owner-only now: a command that attaches no device writes nothing more to it.
            QString error;
            // The trace file is opened with truncation right away, so an unwritable path fails
            // here with status 2, before any command runs.
            if (QFile probe(context.traceFile); !PrivateFiles::OpenOwnerOnly(probe, QIODevice::Truncate, error)) {
                std::fprintf(stderr, "pelkorloader-cli: spårfilen %s kan inte skrivas\n", qPrintable(context.traceFile));
                return 2;
            }
        }
    }
    return std::nullopt;
}

int StatusAfterWritingStdout(int status)
{
    // errno is cleared first, so a failure that sets no errno prints no stale reason.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "pelkorloader-cli: standard ut kunde inte skrivas färdigt%s%s\n", error != 0 ? ": " : "",
                 error != 0 ? std::strerror(error) : "");
    // A failed flush keeps a nonzero status as it is and turns 0 into 1.
    return status == 0 ? 1 : status;
}
