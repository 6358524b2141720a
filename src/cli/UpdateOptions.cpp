/*
 * Option handling shared by the installation commands. RunInstallationCommand parses the arguments
 * into UpdateOptions, saves a --reserve count to the user settings, then runs the flow with the
 * answers, settings and position copy. CliNumber is the range-checked integer parser used both
 * here and by command-specific options.
 */
#include "UpdateOptions.h"

#include "CliCommand.h"
#include "CliDevice.h"

#include "app/UserSettings.h"

#include <cstdio>

#include <unistd.h>

std::optional<int> CliNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt fails on anything that is not a whole number, so "3.5" or "" give nothing, just as an
    // out-of-range value does.
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

namespace {

// The reason in Swedish when an option is unknown or wrong, empty when all were understood.
QString ParseUpdateOptions(QStringList args, UpdateOptions& options, const ExtraOption& extra)
{
    CliAnswers& answers = options.answers;
    bool upload = false;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        QString error;
        // The command's own option is tried first, so it could take over a shared option name. It
        // returns false for options it does not know.
        if (extra && extra(option, args, options, error)) {
            if (!error.isEmpty())
                return error;
            continue;
        }
        // Every shared option except --upload-personal takes the next argument as its value. So
        // when nothing follows, an unknown flag and a missing value get the same message.
        const bool hasValue = !args.isEmpty();
        if (option == QStringLiteral("--upload-personal")) {
            upload = true;
        } else if (!hasValue) {
            return QStringLiteral("okänt val eller saknat värde: %1").arg(option);
        } else if (option == QStringLiteral("--database")) {
            const std::optional<int> n = CliNumber(args.takeFirst(), 1, 1 << 30);
            if (!n)
                return QStringLiteral("--database vill ha ett nummer från 1");
            answers.choices[ChoiceKind::Database] = *n;
        } else if (option == QStringLiteral("--personal")) {
            const QString value = args.takeFirst();
            if (value != QStringLiteral("keep") && value != QStringLiteral("drop"))
                return QStringLiteral("--personal vill ha keep eller drop");
            answers.keep = value == QStringLiteral("keep") ? PersonalCamsKeep::Keep : PersonalCamsKeep::Drop;
        } else if (option == QStringLiteral("--save-personal")) {
            answers.saveFile = args.takeFirst();
        } else if (option == QStringLiteral("--personal-from")) {
            options.positionCopy = args.takeFirst();
        } else if (option == QStringLiteral("--reserve")) {
            // Uses the same 0 to 50000 range as the reserve command.
            options.reserve = CliNumber(args.takeFirst(), 0, 50000);
            if (!options.reserve)
                return QStringLiteral("--reserve vill ha ett tal 0-50000");
        } else {
            return QStringLiteral("okänt val: %1").arg(option);
        }
    }
    // Uploading the positions and saving them to a file exclude each other.
    if (upload && !answers.saveFile.isEmpty())
        return QStringLiteral("välj antingen --save-personal eller --upload-personal");
    // Upload wins when it is set; otherwise a file name means SaveToFile, and no file name means
    // DontSave.
    answers.exportTo = upload                      ? PersonalCamsExport::Upload
                       : answers.saveFile.isEmpty() ? PersonalCamsExport::DontSave
                                                    : PersonalCamsExport::SaveToFile;
    return {};
}

// False (with a line on stderr) when a --reserve count cannot be saved.
bool SaveReserve(UserSettings& settings, const UpdateOptions& options)
{
    // Without --reserve there is nothing to save, and the run goes on.
    if (!options.reserve || settings.SetPersonalCams(*options.reserve))
        return true;
    std::fprintf(stderr, "Kunde inte spara inställningarna i %s\n", qPrintable(settings.Path()));
    return false;
}

} // namespace

int RunInstallationCommand(CliContext& context, const QString& command, const InstallationFlow& flow, const ExtraOption& extra)
{
    UpdateOptions options;
    options.answers.yes = context.yes;
    const QString error = ParseUpdateOptions(context.args, options, extra);
    if (!error.isEmpty())
        return UsageError(command, error);
    UserSettings settings(context.settingsFile);
    // The reserve is saved before the device is opened, so it stays saved even when the flow later
    // fails.
    if (!SaveReserve(settings, options))
        return 1;
    CliDevice device(context);
    CliInteraction ask(options.answers, isatty(STDIN_FILENO) != 0);
    return flow(device, ask, settings, options.positionCopy) ? 0 : 1;
}
