#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "flows/CounterResetFlow.h"

#include <cstdio>
#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("change-pin");

int ChangePin(CliContext& context)
{
    // PINs never come from the command line, where others could read them.
    if (!context.args.isEmpty()) {
        std::fprintf(stderr, "pinkoder läses från terminalen eller standard in, inte från kommandoraden\n"
                             "användning: pelkorloader-cli %s\n",
                     qPrintable(Usage));
        return 2;
    }
    CliAnswers answers;
    answers.pinAction = PinDialogResult::Action::ChangePin;
    CliDevice device(context);
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    return device.Run([&] { return ResetCountersOrChangePin(device.ab, device.sink, ask); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("change-pin"), Usage, ChangePin);

} // namespace
