#pragma once

#include <QString>

#include <stdexcept>

// Text that should hold a number does not (the control files' hex pairs).
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
