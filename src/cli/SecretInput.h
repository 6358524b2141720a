#pragma once

#include <QString>

#include <optional>

// One secret (a PIN) from standard input, never from the command line: asked on the terminal
// without echo, or, when standard input is not a terminal, read as its next line. Nothing at the
// end of input.
std::optional<QString> ReadSecret(const QString& prompt);
