#include "CliCommand.h"
#include "CliInteraction.h"
#include "CliDevice.h"

#include "app/UserSettings.h"
#include "flows/DatabaseUpdateFlow.h"

#include <cstdio>
#include <unistd.h>

namespace {

const QString Usage = QStringLiteral(
    "update-database [--database N] [--personal keep|drop] [--save-personal FIL] [--upload-personal] [--reserve N]");

int Refuse(const QString& why)
{
    return UsageError(QStringLiteral("update-database"), why);
}

// A whole number within [low, high] or nothing.
std::optional<int> Number(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

int UpdateDatabase(CliContext& context)
{
    CliAnswers answers;
    answers.yes = context.yes;
    std::optional<int> reserve;
    bool upload = false;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        const bool hasValue = !args.isEmpty();
        if (option == QStringLiteral("--upload-personal")) {
            upload = true;
        } else if (!hasValue) {
            return Refuse(QStringLiteral("okänt val eller saknat värde: %1").arg(option));
        } else if (option == QStringLiteral("--database")) {
            const std::optional<int> n = Number(args.takeFirst(), 1, 1 << 30);
            if (!n)
                return Refuse(QStringLiteral("--database vill ha ett nummer från 1"));
            answers.choices[ChoiceKind::Database] = *n;
        } else if (option == QStringLiteral("--personal")) {
            const QString value = args.takeFirst();
            if (value != QStringLiteral("keep") && value != QStringLiteral("drop"))
                return Refuse(QStringLiteral("--personal vill ha keep eller drop"));
            answers.keep = value == QStringLiteral("keep") ? PersonalCamsKeep::Keep : PersonalCamsKeep::Drop;
        } else if (option == QStringLiteral("--save-personal")) {
            answers.saveFile = args.takeFirst();
        } else if (option == QStringLiteral("--reserve")) {
            reserve = Number(args.takeFirst(), 0, 50000);
            if (!reserve)
                return Refuse(QStringLiteral("--reserve vill ha ett tal 0-50000"));
        } else {
            return Refuse(QStringLiteral("okänt val: %1").arg(option));
        }
    }
    if (upload && !answers.saveFile.isEmpty())
        return Refuse(QStringLiteral("välj antingen --save-personal eller --upload-personal"));
    answers.exportTo = upload                      ? PersonalCamsExport::Upload
                       : answers.saveFile.isEmpty() ? PersonalCamsExport::DontSave
                                                    : PersonalCamsExport::SaveToFile;

    UserSettings settings(context.settingsFile);
    // Like the reserve window of the desktop program: the count is the user's setting from now on.
    if (reserve && !settings.SetPersonalCams(*reserve)) {
        std::fprintf(stderr, "Kunde inte spara inställningarna i %s\n", qPrintable(settings.Path()));
        return 1;
    }
    CliDevice device(context);
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    DatabaseUpdateFlow flow(device.ab, device.sink, ask, settings);
    return device.Run([&] { return flow.Run(); }) ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("update-database"), Usage, UpdateDatabase);

} // namespace
