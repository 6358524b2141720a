#include "UpdateOptions.h"

#include "app/UserSettings.h"

#include <cstdio>

std::optional<int> CliNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

QString ParseUpdateOptions(QStringList args, UpdateOptions& options, const ExtraOption& extra)
{
    CliAnswers& answers = options.answers;
    bool upload = false;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        QString error;
        if (extra && extra(option, args, options, error)) {
            if (!error.isEmpty())
                return error;
            continue;
        }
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
            options.reserve = CliNumber(args.takeFirst(), 0, 50000);
            if (!options.reserve)
                return QStringLiteral("--reserve vill ha ett tal 0-50000");
        } else {
            return QStringLiteral("okänt val: %1").arg(option);
        }
    }
    if (upload && !answers.saveFile.isEmpty())
        return QStringLiteral("välj antingen --save-personal eller --upload-personal");
    answers.exportTo = upload                      ? PersonalCamsExport::Upload
                       : answers.saveFile.isEmpty() ? PersonalCamsExport::DontSave
                                                    : PersonalCamsExport::SaveToFile;
    return {};
}

bool SaveReserve(UserSettings& settings, const UpdateOptions& options)
{
    if (!options.reserve || settings.SetPersonalCams(*options.reserve))
        return true;
    std::fprintf(stderr, "Kunde inte spara inställningarna i %s\n", qPrintable(settings.Path()));
    return false;
}
