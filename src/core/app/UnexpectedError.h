#pragma once

#include <QString>

#include <exception>

// The single log line an exception escaping an operation's work becomes:
// "Oväntat fel: " + readable type name + ": " + message.
QString UnexpectedErrorLine(std::exception_ptr error);

// For an exception a frame drops on purpose, so the user sees nothing of it: the same line, after
// where it was dropped, goes to the program's diagnostic output (standard error) instead, so a
// fault behind it is not lost without trace.
void LogDroppedError(const char* where, std::exception_ptr error);
