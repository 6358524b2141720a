#pragma once

#include "CliInteraction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserSettings;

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

// Reads --database N, --personal keep|drop, --save-personal FIL, --upload-personal, --reserve N,
// --personal-from FIL and whatever `extra` takes. Returns the reason in Swedish when an option is unknown or wrong,
// empty when all were understood.
QString ParseUpdateOptions(QStringList args, UpdateOptions& options, const ExtraOption& extra = {});

// Like the reserve window of the desktop program: a --reserve count becomes the user's setting.
// False (with a line on stderr) when it cannot be saved.
bool SaveReserve(UserSettings& settings, const UpdateOptions& options);
