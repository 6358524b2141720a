#pragma once

#include "config/InstallationSettings.h"

#include <QPushButton>

#include <functional>

// "Varför?" in the status bar while no device is identified: a click runs the connection checks
// and hands their lines to the log, saying what keeps an adapter that is plugged in from being
// used and the command that deals with it.
class WhyButton : public QPushButton {
    Q_OBJECT

public:
    WhyButton(InstallationSettings installation, std::function<void(const QString&)> log, QWidget* parent);

private:
    void Explain();

    InstallationSettings Installation;
    std::function<void(const QString&)> LogLine;
};
