/*
 * Runs "list-log". It reads the trip log from the device through LogListingFlow, and may also
 * write it to the CSV file named by --csv. With --json, it prints the listing as JSON after the
 * run.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"
#include "JsonOutput.h"

#include "drivelog/LogJson.h"
#include "flows/LogListingFlow.h"

#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("list-log [--csv FIL] [--json]");

int ListLog(CliContext& context)
{
    CliAnswers answers;
    answers.yes = context.yes;
    QStringList args = context.args;
    const bool json = TakeJsonOption(args);
    if (!args.isEmpty()) {
        // Once --json is taken out, the only accepted form is exactly "--csv FILE" with a
        // non-empty name.
        if (args.size() != 2 || args[0] != QStringLiteral("--csv") || args[1].isEmpty())
            return UsageError(QStringLiteral("list-log"));
        answers.logCsvFile = args[1];
    }
    CliDevice device(context, json ? LogTo::Stderr : LogTo::Stdout);
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    if (json)
        ask.KeepStdoutForJson();
    LogListingFlow flow(device.ab, device.sink, ask);
    const bool listed = device.Run([&] { return flow.Run(); });
    if (listed && json)
        PrintJson(TripsJson(flow.Listing()));
    // A failed CSV write fails the command even when the listing itself succeeded.
    return listed && !ask.CsvFailed() ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("list-log"), Usage, ListLog);

} // namespace
