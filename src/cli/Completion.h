#pragma once

#include <QStringList>

// What may come next on a pelkorloader-cli command line, for the shell's completion. It is read
// from the same usage texts --help prints, so completion knows every command and option there is.
struct Completion {
    QStringList words;
    bool files = false; // a file name fits here
};

// `typed`: the words already on the line after the program's name, without the one being
// completed.
Completion CompleteCommandLine(const QStringList& typed);

// The hidden option the completion script calls: pelkorloader-cli --complete WORD...
inline const QString CompleteOption = QStringLiteral("--complete");

// Prints the completion of `typed` for the script: one word a line, and ":files" where file names
// fit too.
void PrintCompletion(const QStringList& typed);
