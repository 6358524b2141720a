#pragma once

#include <QString>

#include <exception>

// The single log line an exception escaping an operation's work becomes:
// "Oväntat fel: " + readable type name + ": " + message.
QString UnexpectedErrorLine(std::exception_ptr error);
