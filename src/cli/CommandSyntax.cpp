/*
 * Turns a usage text into its forms. The text is split at " | ", each alternative is cut into
 * bracket tokens and words, and each word is sorted into literal words, options with their
 * arguments, or operand placeholders. Brackets and "..." only mark optional or repeated parts, so
 * they are dropped, and a form does not record which of its parts were optional.
 */
#include "CommandSyntax.h"

#include <QRegularExpression>

namespace {

bool IsOption(const QString& token)
{
    return token.startsWith(QStringLiteral("--"));
}

bool IsBracket(const QString& token)
{
    return token == QStringLiteral("[") || token == QStringLiteral("]");
}

// A literal word is written in lower case ("show"); placeholders are upper case ("FIL", "N").
bool IsLiteralWord(const QString& token)
{
    static const QRegularExpression literal(QStringLiteral("^[a-z][a-z0-9-]*$"));
    return literal.match(token).hasMatch();
}

UsageForm ParseForm(const QString& command, const QString& alternative)
{
    // Each bracket becomes a token of its own even when it is written against a word, so "[--csv"
    // yields "[" and "--csv".
    static const QRegularExpression tokenPattern(QStringLiteral(R"(\[|\]|[^\s\[\]]+)"));
    QStringList tokens;
    for (const QRegularExpressionMatch& match : tokenPattern.globalMatch(alternative))
        tokens << match.captured();
    // Only a leading command name is removed: for "settings set --from FIL" the tokens left are
    // "set", "--from" and "FIL".
    if (!tokens.isEmpty() && !command.isEmpty() && tokens.first() == command)
        tokens.removeFirst();

    UsageForm form;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        if (IsBracket(token) || token == QStringLiteral("..."))
            continue;
        if (IsOption(token)) {
            OptionSyntax option{token, {}};
            // A bracket between the option and the next token ends the option: "[--verbose] FIL".
            if (i + 1 < tokens.size()) {
                const QString& next = tokens.at(i + 1);
                if (!IsBracket(next) && !next.startsWith(QLatin1Char('-')) && next != QStringLiteral("...")) {
                    // In "list-log [--csv FIL]" the tokens are "[", "--csv", "FIL" and "]", so
                    // --csv takes FIL. In "[--verbose] [--json]" the token after --verbose is "]",
                    // so --verbose stays a switch.
                    option.argument = next;
                    ++i;
                }
            }
            form.options << option;
        } else if (IsLiteralWord(token) && form.operands.isEmpty() && form.options.isEmpty()) {
            // A lower-case word counts as literal only before any operand or option has been seen;
            // after them every other token is an operand.
            form.words << token;
        } else {
            form.operands << token;
        }
    }
    return form;
}

} // namespace

QList<UsageForm> ParseUsage(const QString& command, const QString& usage)
{
    QList<UsageForm> forms;
    // Alternatives are separated only by a bar with spaces on both sides, so an argument written
    // as "keep|drop" stays in one piece.
    for (const QString& alternative : usage.split(QStringLiteral(" | ")))
        forms << ParseForm(command, alternative);
    return forms;
}
