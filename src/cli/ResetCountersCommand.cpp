/*
 * Turns the reset-counters options into preset answers for the counter reset flow, then runs that
 * flow on the attached device. The answers choose which of the three counters to reset, and they
 * tell the PIN step to reset counters rather than change the PIN.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "flows/CounterResetFlow.h"

#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("reset-counters [--trip] [--braking] [--speed-stats]");

int ResetCounters(CliContext& context)
{
    CliAnswers answers;
    answers.pinAction = PinDialogResult::Action::ResetCounters;
    for (const QString& option : context.args) {
        // Each known option points at the answer flag it sets, and repeating an option just sets
        // it again. An unknown option leaves flag null.
        bool* flag = option == QStringLiteral("--trip")          ? &answers.trip
                     : option == QStringLiteral("--braking")     ? &answers.braking
                     : option == QStringLiteral("--speed-stats") ? &answers.speedStatistics
                                                                 : nullptr;
        if (!flag)
            return UsageError(QStringLiteral("reset-counters"), QStringLiteral("okänt val: %1").arg(option));
        *flag = true;
    }
    // As in the dialog: nothing can be reset before something is chosen.
    if (!answers.trip && !answers.braking && !answers.speedStatistics)
        return UsageError(QStringLiteral("reset-counters"), QStringLiteral("välj minst en av --trip, --braking och --speed-stats"));
    CliDevice device(context);
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    // The exit code is 0 only when the device run reports success, otherwise 1.
    return device.Run([&] { return ResetCountersOrChangePin(device.ab, device.sink, ask); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("reset-counters"), Usage, ResetCounters);

} // namespace
