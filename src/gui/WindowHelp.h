#pragma once

#include <optional>

// "pelkorloader --help" (or -h) and "--version": printed on stdout before any window or display is
// needed; the exit status when one of them was asked for, nothing otherwise.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv);
