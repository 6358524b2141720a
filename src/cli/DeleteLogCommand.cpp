/*
 * Runs delete-log, which takes no arguments, by calling DeleteDriveLog on the attached device.
 * Confirmations are answered by --yes, or on the terminal when stdin is one. The exit status is 0
 * on success, 1 on failure and 2 when arguments are given.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "flows/LogListingFlow.h"

#include <cstdio>
#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("delete-log");

int DeleteLog(CliContext& context)
{
    if (!context.args.isEmpty()) {
        std::fprintf(stderr, "användning: pelkorloader-cli [--yes] %s\n", qPrintable(Usage));
        return 2;
    }
    CliDevice device(context);
    CliAnswers answers;
    answers.yes = context.yes;
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    return device.Run([&] { return DeleteDriveLog(device.ab, device.sink, ask); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("delete-log"), Usage, DeleteLog);

} // namespace
