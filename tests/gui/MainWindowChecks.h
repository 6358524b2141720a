#pragma once

#include "LogView.h"
#include "MainUnit.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include <functional>

// What the window tests look at in the main window.

// Whether every button of the main window that works on the device is disabled.
inline bool NoneEnabled(const TMainForm& form)
{
    for (const QPushButton* button : {form.Button_UpdateDatabase, form.Button_Settings, form.Button_UpdateFirmware,
                                      form.Button_Information, form.Button_ListLogg, form.Button_ResetInformation,
                                      form.Button_DeleteLogg, form.Button_Extra_SpeedCams})
        if (button->isEnabled())
            return false;
    return true;
}

inline QString LastLine(const TMainForm& form)
{
    return form.Memo1->Line(form.Memo1->LineCount() - 1);
}

inline bool LogHolds(const TMainForm& form, const QString& line)
{
    for (int i = 0; i < form.Memo1->LineCount(); ++i)
        if (form.Memo1->Line(i) == line)
            return true;
    return false;
}

// Waits on a worker, not on the user-interface thread, for a condition set by that thread; false
// when it does not come within a generous bound.
inline bool WaitOnWorker(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        QThread::msleep(1);
    return done();
}
