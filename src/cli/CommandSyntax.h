#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The shape of a command line as a usage text writes it: "list-log [--csv FIL]",
// "settings show | settings set NAMN=VÄRDE ... | settings set --from FIL". The usage texts that
// --help prints are the one description of the commands; completion reads its words from them.

struct OptionSyntax {
    QString name;     // "--csv"
    QString argument; // "FIL", "N", "keep|drop"; empty for a switch
};

// One way of calling a command (one alternative between " | ").
struct UsageForm {
    QStringList words;    // literal words after the command name: {"set"}
    QStringList operands; // placeholders of positional arguments: {"FIL"}, {"NAMN=VÄRDE"}
    QList<OptionSyntax> options;
};

// The forms of `usage`; each alternative's leading `command` word, when there, is not one of its
// words. An option's argument is the placeholder right after it inside the same brackets.
QList<UsageForm> ParseUsage(const QString& command, const QString& usage);

// The placeholder that stands for a file name.
inline const QString FileArgument = QStringLiteral("FIL");
