#pragma once

#include <QStringList>

#include <optional>

struct CliContext;

// Takes the options before the command off the front of args into context, and answers those that
// end the run (--help, -h, --version, the completion's --complete, a usage error). Returns the
// exit status when the run ends here, nothing when a command follows.
std::optional<int> TakeGlobalOptions(QStringList& args, CliContext& context);

// The end of every run: what was written on stdout must have got there. A full disk or a closed
// output makes a run that went well fail, with a line on stderr saying so.
int StatusAfterWritingStdout(int status);
