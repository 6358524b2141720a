/*
 * Command change-pin: it takes no arguments, presets the PIN dialog's action to a change, and runs
 * the shared counter-reset and PIN flow against the attached device. It exits 0 when that flow
 * reports success and 1 otherwise.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "flows/CounterResetFlow.h"

#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("change-pin");

int ChangePin(CliContext& context)
{
    // PINs never come from the command line, where others could read them.
    if (!context.args.isEmpty())
        return UsageError(QStringLiteral("change-pin"),
                          QStringLiteral("pinkoder läses från terminalen eller standard in, inte från kommandoraden"));
    CliAnswers answers;
    answers.pinAction = PinDialogResult::Action::ChangePin;
    CliDevice device(context);
    // Prompts and secret input use the terminal only when standard input is one.
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    return device.Run([&] { return ResetCountersOrChangePin(device.ab, device.sink, ask); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("change-pin"), Usage, ChangePin);

} // namespace
