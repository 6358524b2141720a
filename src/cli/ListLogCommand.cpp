#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "flows/LogListingFlow.h"

#include <cstdio>
#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("list-log [--csv FIL]");

int ListLog(CliContext& context)
{
    CliAnswers answers;
    answers.yes = context.yes;
    const QStringList& args = context.args;
    if (!args.isEmpty()) {
        if (args.size() != 2 || args[0] != QStringLiteral("--csv") || args[1].isEmpty()) {
            std::fprintf(stderr, "användning: pelkorloader-cli %s\n", qPrintable(Usage));
            return 2;
        }
        answers.logCsvFile = args[1];
    }
    CliDevice device(context);
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    LogListingFlow flow(device.ab, device.sink, ask);
    const bool listed = device.Run([&] { return flow.Run(); });
    return listed && !ask.CsvFailed() ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("list-log"), Usage, ListLog);

} // namespace
