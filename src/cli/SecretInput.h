#pragma once

#include <QString>

#include <optional>

// One secret (a PIN) from standard input, never from the command line: asked on the terminal
// without echo, or, when standard input is not a terminal, read as its next line. Nothing at the
// end of input, and nothing when an interrupt (Ctrl-C) comes while it is asked: the prompt ends
// there and the echo is back on.
std::optional<QString> ReadSecret(const QString& prompt);

// One line typed on the terminal, without its line end. An interrupt ends the wait at once;
// nothing then, and nothing at the end of input.
std::optional<QString> ReadTypedLine();

// Puts the terminal back as it was before a secret was asked, when one is being asked. Safe to
// call from a signal handler: the program that ends on a signal never leaves the echo off.
void PutTerminalBack();
