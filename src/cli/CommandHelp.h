#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// What --help, -h, help and COMMAND --help print: the usage texts of the command table, each with
// its one-line description.

// The one line that says what a command does; empty for a name that is no command.
QString CommandDescription(const QString& name);

// The program's usage, every command and how the output is split between the two streams.
void PrintProgramHelp(std::FILE* to);

// One command's usage and description.
void PrintCommandHelp(std::FILE* to, const QString& name);

// The version, on stdout.
void PrintVersion();

// True when a command's arguments ask for its help (--help or -h).
bool AsksForHelp(const QStringList& args);
