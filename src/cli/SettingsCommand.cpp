#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"

#include "flows/SettingsFlow.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("settings show | settings set NAMN=VÄRDE ... | settings set --from FIL");

int SettingsUsage(const QString& why)
{
    return UsageError(QStringLiteral("settings"), why);
}

// The "name = value" lines of a file written by "settings show"; the program's other lines in it
// (the search for the device, the receiver) have no "=" and are passed over, as are "#" comments.
std::optional<QStringList> SettingsFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QStringList settings;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')) && text.contains(QLatin1Char('=')))
            settings << text;
    }
    return settings;
}

int Settings(CliContext& context)
{
    QStringList args = context.args;
    if (args.isEmpty())
        return SettingsUsage(QStringLiteral("ange show eller set"));
    const QString verb = args.takeFirst();
    CliAnswers answers;
    if (verb == QStringLiteral("show")) {
        if (!args.isEmpty())
            return SettingsUsage(QStringLiteral("show tar inga argument"));
    } else if (verb == QStringLiteral("set")) {
        if (args.size() == 2 && args[0] == QStringLiteral("--from")) {
            const std::optional<QStringList> fromFile = SettingsFromFile(args[1]);
            if (!fromFile) {
                std::fprintf(stderr, "Kan inte läsa %s\n", qPrintable(args[1]));
                return 1;
            }
            answers.settings = *fromFile;
        } else {
            answers.settings = args;
        }
        if (answers.settings.isEmpty())
            return SettingsUsage(QStringLiteral("inga inställningar att ändra"));
        for (const QString& setting : answers.settings) {
            if (!setting.contains(QLatin1Char('=')) || setting.startsWith(QStringLiteral("--")))
                return SettingsUsage(QStringLiteral("väntade NAMN=VÄRDE, fick: %1").arg(setting));
        }
    } else {
        return SettingsUsage(QStringLiteral("okänt underkommando: %1").arg(verb));
    }
    CliDevice device(context);
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    SettingsFlow flow(device.ab, device.sink, ask);
    const bool ok = device.Run([&] { return verb == QStringLiteral("show") ? flow.Show() : flow.Run(); });
    return ok ? 0 : 1;
}

const CliCommandRegistration reg(QStringLiteral("settings"), Usage, Settings);

} // namespace
