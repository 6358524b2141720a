/*
 * Computes shell completion candidates from the same usage texts the help prints.
 * CompleteCommandLine first steps over the global options typed before the command, and offers an
 * option's values when the line ends right after that option. It then parses the chosen command's
 * usage into forms, and CompleteCommand replays the typed words against those forms to decide
 * which literal word, option or file may come next. PrintCompletion writes one word a line, with
 * ":files" as a marker. An unknown command, or an option whose value has no fixed choices, yields
 * no candidates.
 */
#include "Completion.h"

#include "CliCommand.h"
#include "CommandSyntax.h"

#include <algorithm>
#include <cstdio>

namespace {

const OptionSyntax* FindOption(const QList<OptionSyntax>& options, const QString& name)
{
    for (const OptionSyntax& option : options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// The values an option's argument may take: files, one of "keep|drop", or nothing to offer (a
// number, a name).
Completion CompleteArgument(const QString& argument)
{
    // No words to offer, but file names fit here.
    if (argument == FileArgument)
        return {{}, true};
    // "keep|drop" gives the two candidates "keep" and "drop".
    if (argument.contains(QLatin1Char('|')))
        return {argument.split(QLatin1Char('|')), false};
    return {};
}

bool StartsWith(const QStringList& words, const QStringList& prefix)
{
    // The size check comes first because QList::first(n) needs n to be no larger than the list.
    return words.size() >= prefix.size() && words.first(prefix.size()) == prefix;
}

// After the command's name: its literal words pick the forms, options take their arguments, and
// what is left are operands.
Completion CompleteCommand(const QList<UsageForm>& forms, const QStringList& typed)
{
    // Options from every form are pooled, so a typed option is recognised even before the literal
    // words have narrowed down the forms.
    QList<OptionSyntax> allOptions;
    for (const UsageForm& form : forms)
        allOptions << form.options;

    QStringList words;
    QStringList usedOptions;
    qsizetype operandsGiven = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QString& token = typed.at(i);
        if (const OptionSyntax* option = FindOption(allOptions, token)) {
            usedOptions << token;
            if (!option->argument.isEmpty()) {
                // The option is the last typed word, so the word being completed is its argument.
                if (i + 1 == typed.size())
                    return CompleteArgument(option->argument);
                ++i;
            }
            continue;
        }
        // A token counts as a literal word only while no operand has been seen and some form,
        // whose words start with those already matched, expects exactly this token next. Under
        // "settings", for example, "set" matches the form words {"set"}.
        const bool expectedWord = std::any_of(forms.begin(), forms.end(), [&](const UsageForm& form) {
            return operandsGiven == 0 && form.words.size() > words.size() && StartsWith(form.words, words)
                   && form.words.at(words.size()) == token;
        });
        if (expectedWord)
            words << token;
        else
            ++operandsGiven;
    }

    Completion next;
    for (const UsageForm& form : forms) {
        if (!StartsWith(form.words, words))
            continue;
        if (form.words.size() > words.size()) {
            // Literal words are offered only while no operand precedes them; once an operand was
            // typed, forms that still need words offer nothing.
            if (operandsGiven == 0 && !next.words.contains(form.words.at(words.size())))
                next.words << form.words.at(words.size());
            continue;
        }
        // A form whose words are all typed offers its options that are not yet used, each once
        // across all forms.
        for (const OptionSyntax& option : form.options) {
            if (!usedOptions.contains(option.name) && !next.words.contains(option.name))
                next.words << option.name;
        }
        // For "export-kml" with nothing typed after it, operandsGiven is 0 and operand 0 is "FIL",
        // so files is set. After one word, operandsGiven is 1 and there is no operand left.
        if (operandsGiven < form.operands.size() && form.operands.at(operandsGiven) == FileArgument)
            next.files = true;
    }
    return next;
}

} // namespace

Completion CompleteCommandLine(const QStringList& typed)
{
    // The global options are taken from the first form of GlobalOptionsUsage, parsed with no
    // command name to strip.
    const QList<OptionSyntax> globalOptions = ParseUsage({}, GlobalOptionsUsage).first().options;
    qsizetype at = 0;
    // Every word starting with "--" is stepped over, even an unknown one; only a known option that
    // takes a value also consumes the word after it.
    while (at < typed.size() && typed.at(at).startsWith(QStringLiteral("--"))) {
        const OptionSyntax* option = FindOption(globalOptions, typed.at(at));
        if (option != nullptr && !option->argument.isEmpty()) {
            if (at + 1 == typed.size())
                return CompleteArgument(option->argument);
            ++at;
        }
        ++at;
    }
    if (at == typed.size()) {
        Completion start;
        for (const OptionSyntax& option : globalOptions) {
            if (!typed.contains(option.name))
                start.words << option.name;
        }
        // --help is offered only on an empty line, that is, as the first word.
        if (typed.isEmpty())
            start.words << QStringLiteral("--help");
        for (const auto& [name, info] : CliCommands())
            start.words << name;
        return start;
    }
    // The first word that is not an option is taken as the command.
    const auto command = CliCommands().find(typed.at(at));
    if (command == CliCommands().end())
        return {};
    return CompleteCommand(ParseUsage(command->first, command->second.usage), typed.mid(at + 1));
}

void PrintCompletion(const QStringList& typed)
{
    const Completion completion = CompleteCommandLine(typed);
    for (const QString& word : completion.words)
        std::printf("%s\n", qPrintable(word));
    // The marker follows the words, so the script reads all candidates first.
    if (completion.files)
        std::printf(":files\n");
}
