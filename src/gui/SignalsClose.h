#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns a termination signal (SIGTERM at logout or from kill, SIGHUP, SIGINT from the terminal)
// into a call of onSignal on the user-interface thread, so the window can close in order. A
// second signal ends the program at once, as the signal would have. Only one may live at a time;
// the previous handlers come back when it ends.
class SignalsClose : public QObject {
public:
    explicit SignalsClose(std::function<void()> onSignal);
    ~SignalsClose() override;
    SignalsClose(const SignalsClose&) = delete;
    SignalsClose& operator=(const SignalsClose&) = delete;

private:
    std::function<void()> OnSignal;
    QSocketNotifier* Notifier = nullptr;
};
