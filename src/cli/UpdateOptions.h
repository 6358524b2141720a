#pragma once

#include "CliDevice.h"
#include "CliInteraction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserSettings;
struct CliContext;

// The options that answer a database installation's questions: those of update-database, also
// taken by update-firmware for the reinstallation that may follow it.
struct UpdateOptions {
    CliAnswers answers;
    std::optional<int> reserve;
    // --personal-from FIL: the copy of the positions to put back when the device's cannot be read.
    QString positionCopy;
};

// A command's own option: takes its value off args and returns true when `option` is its own;
// sets error when the value is bad.
using ExtraOption = std::function<bool(const QString& option, QStringList& args, UpdateOptions& options, QString& error)>;

// A whole number within [low, high] or nothing.
std::optional<int> CliNumber(const QString& text, int low, int high);

// An installation flow run on the attached device with the user's answers and settings and the
// copy of the positions --personal-from names; true when it ended with its success line.
using InstallationFlow = std::function<bool(CliDevice& device, Interaction& ask, UserSettings& settings, const QString& positionCopy)>;

// What update-database and update-firmware share: reads --database N, --personal keep|drop,
// --save-personal FIL, --upload-personal, --reserve N, --personal-from FIL and whatever `extra`
// takes (a wrong one is a usage error of `command`), saves a --reserve count as the user's setting
// as the reserve window does, then runs the flow. Gives the exit code.
int RunInstallationCommand(CliContext& context, const QString& command, const InstallationFlow& flow, const ExtraOption& extra = {});

// The same for a flow of type Flow, made on the attached device and run through `run`.
template <class Flow>
int RunInstallationCommand(CliContext& context, const QString& command, bool (Flow::*run)(), const ExtraOption& extra = {})
{
    return RunInstallationCommand(
        context, command,
        [run](CliDevice& device, Interaction& ask, UserSettings& settings, const QString& positionCopy) {
            Flow flow(device.ab, device.sink, ask, settings);
            flow.PositionCopy = positionCopy;
            return device.Run([&] { return (flow.*run)(); });
        },
        extra);
}
