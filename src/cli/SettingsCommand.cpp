/*
 * Implements the settings command with two verbs. show runs the settings flow and prints the
 * editor it is handed, either as setting lines or, with --json, as one JSON document after the
 * run. set builds answers from NAMN=VÄRDE arguments, or from a file parsed by ReadSettingsFile,
 * and lets the flow apply them on the device. Settings dispatches on the first argument. Each path
 * returns 0 or 1, or a usage error through UsageError.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"
#include "JsonOutput.h"

#include "flows/SettingsFlow.h"
#include "settings/PelkorSettingsEditor.h"
#include "settings/SettingsJson.h"
#include "settings/VigilnavSettingsEditor.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

const QString Usage =
    QStringLiteral("settings show [--json] | settings set NAMN=VÄRDE ... | settings set --from FIL");

int SettingsUsage(const QString& why)
{
    return UsageError(QStringLiteral("settings"), why);
}

// Adds a model-specific field to the shared JSON: the trimmed GNSS module text for a Pelkor
// editor, or the model for a Vigilnav one. An editor of neither type gets the shared fields alone.
QJsonObject ShownJson(const SettingsEditorBase& editor)
{
    QJsonObject document = SettingsJson(editor);
    if (const auto* pelkor = dynamic_cast<const PelkorSettingsEditor*>(&editor))
        document.insert(QStringLiteral("gnssModule"), pelkor->GpsInfo.trimmed());
    if (const auto* vigilnav = dynamic_cast<const VigilnavSettingsEditor*>(&editor))
        document.insert(QStringLiteral("model"), vigilnav->Model);
    return document;
}

// The settings as a file "settings set --from" takes back: the run's log lines as "#" comments,
// then "name = value" lines; or, with --json, the JSON document alone.
int Show(CliContext& context, QStringList args)
{
    const bool json = TakeJsonOption(args);
    if (!args.isEmpty())
        return SettingsUsage(QStringLiteral("show tar inga andra argument än --json"));
    // With --json the log goes to stderr so that stdout holds only the document. Otherwise log
    // lines become comments in the same stdout stream as the settings.
    CliDevice device(context, json ? LogTo::Stderr : LogTo::StdoutAsComments);
    CliInteraction ask(CliAnswers{}, false);
    SettingsFlow flow(device.ab, device.sink, ask);
    QJsonObject document;
    const bool ok = device.Run([&] {
        return flow.Show([&](const SettingsEditorBase& editor) {
            if (json) {
                document = ShownJson(editor);
                return;
            }
            std::fputs((SettingsLines(editor).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
            std::fflush(stdout);
        });
    });
    // The document is printed only after a successful run, so a failed run writes no JSON.
    if (ok && json)
        PrintJson(document);
    return ok ? 0 : 1;
}

// A settings file, or the line that says why it cannot be used.
std::optional<SettingsFileContent> ReadFile(const QString& path)
{
    QFile file(path);
    // Starts as the unreadable-file reason and is replaced by the parse result only when the file
    // opens.
    std::variant<SettingsFileContent, QString> read = QStringLiteral("filen kan inte läsas");
    if (file.open(QIODevice::ReadOnly))
        read = ReadSettingsFile(file.read(LargestSettingsFile + 1));
    // A file that parses but assigns nothing is turned into an error as well, so the flow never
    // runs with nothing to set.
    if (const auto* content = std::get_if<SettingsFileContent>(&read); content && content->assignments.empty())
        read = QStringLiteral("filen innehåller inga inställningar");
    if (const auto* content = std::get_if<SettingsFileContent>(&read))
        return *content;
    // Nothing was looked for yet: a failure of the command, not a line of the device's log.
    std::fprintf(stderr, "Inställningarna sparades inte: %s: %s\n", qPrintable(path), qPrintable(std::get<QString>(read)));
    return std::nullopt;
}

int Set(CliContext& context, const QStringList& args)
{
    CliAnswers answers;
    if (!args.isEmpty() && args[0] == QStringLiteral("--from")) {
        if (args.size() != 2)
            return SettingsUsage(QStringLiteral("--from tar en fil"));
        const std::optional<SettingsFileContent> content = ReadFile(args[1]);
        if (!content)
            return 1;
        answers.settings = *content;
        // Only answers taken from a file skip settings the device cannot change. Command-line
        // assignments keep the default handling.
        answers.unchangeable = Unchangeable::Skip;
    } else {
        if (args.isEmpty())
            return SettingsUsage(QStringLiteral("inga inställningar att ändra"));
        for (const QString& setting : args) {
            // An argument starting with -- is rejected even when it holds an equals sign, so a
            // misplaced "--from=x" is not read as a setting named --from.
            if (!setting.contains(QLatin1Char('=')) || setting.startsWith(QStringLiteral("--")))
                return SettingsUsage(QStringLiteral("väntade NAMN=VÄRDE, fick: %1").arg(setting));
        }
        answers.settings = ArgumentAssignments(args);
    }
    CliDevice device(context);
    CliInteraction ask(answers, isatty(STDIN_FILENO) != 0);
    SettingsFlow flow(device.ab, device.sink, ask);
    return device.Run([&] { return flow.Run(); }) ? 0 : 1;
}

int Settings(CliContext& context)
{
    QStringList args = context.args;
    if (args.isEmpty())
        return SettingsUsage(QStringLiteral("ange show eller set"));
    // takeFirst removes the verb, so Show and Set receive only their own arguments.
    const QString verb = args.takeFirst();
    if (verb == QStringLiteral("show"))
        return Show(context, args);
    if (verb == QStringLiteral("set"))
        return Set(context, args);
    return SettingsUsage(QStringLiteral("okänt underkommando: %1").arg(verb));
}

const CliCommandRegistration reg(QStringLiteral("settings"), Usage, Settings);

} // namespace
