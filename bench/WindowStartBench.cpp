// How long the main window takes from being made and shown to "Ej ansluten" on a machine with no
// device: the start-up checks (version file and notices from a local vendor stand-in), then the
// watcher's first pass over an empty adapter search.
//
// The start-up checks wait on a fixed one-second timer after the window is made, so the printed
// figures are: made -> shown, shown -> "Ej ansluten" raw, and the same minus that fixed delay.
// That timer may fire up to 5 % early or late, so the program's own work is also given exactly:
// from the moment the timer fires to "Ej ansluten". Each run makes a new window with a fresh settings file; the
// first run also pays for bringing up the browser engine and is printed separately from the
// median of the rest. Aim: under 500 ms from show to "Ej ansluten", fixed delay excluded.
// Runs offscreen; the environment is set here unless the caller set it.
#include "HeadlessWindow.h"
#include "MainUnit.h"
#include "VendorFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 6;
constexpr int GiveUpMs = 30000;

QByteArray ControlFile()
{
    return QByteArrayLiteral("MIN_MAC_VER 0615\r\nCURRENT_MAC_VER 0615\r\nLATEST_MAC64_SOFT https://127.0.0.1:1/ny.pkg\r\n");
}

struct Run {
    double madeToShownMs = 0;
    double shownToStatusMs = 0;
    double timerToStatusMs = 0;
};

// Notes when the window's start-up timer fires, before its own handler runs.
class TimerWatch : public QObject {
public:
    TimerWatch(QTimer& timer, const QElapsedTimer& clock)
        : Clock(clock)
    {
        timer.installEventFilter(this);
    }
    qint64 FiredNs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && FiredNs < 0)
            FiredNs = Clock.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& Clock;
};

// Makes and shows a window, then serves the event loop until the status text reads "Ej ansluten".
bool OneRun(const InstallationSettings& installation, Run& run)
{
    QTemporaryDir home;
    const QString settingsFile = home.filePath(QStringLiteral("PelkorLoader.ini"));

    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<TMainForm>(installation, MainFormOptions{.SettingsFile = settingsFile, .StartupChecks = true});
    const TimerWatch fired(form->Timer2, clock);
    form->show();
    const qint64 shownNs = clock.nsecsElapsed();

    qint64 statusNs = -1;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form->Label1->text() == QStringLiteral("Ej ansluten")) {
            statusNs = clock.nsecsElapsed();
            loop.quit();
        } else if (clock.elapsed() > GiveUpMs || form->Terminated()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    poll.stop();
    if (statusNs < 0) {
        std::fprintf(stderr, "no \"Ej ansluten\" (status text: \"%s\"%s)\n", qPrintable(form->Label1->text()),
                     form->Terminated() ? ", the program ended" : "");
        return false;
    }
    run.madeToShownMs = double(shownNs) / 1e6;
    run.shownToStatusMs = double(statusNs - shownNs) / 1e6;
    run.timerToStatusMs = double(statusNs - fired.FiredNs) / 1e6;
    form->close();
    form.reset();
    return true;
}

void Print(const char* name, const Run& run)
{
    // The timer starts at the end of making the window, a little before show, so "shown" minus
    // the delay slightly flatters the program and "made" minus the delay (which also counts
    // making the window) bounds it from above.
    const double madeToStatusMs = run.madeToShownMs + run.shownToStatusMs;
    std::printf("%-8s made->shown %7.1f ms  shown->\"Ej ansluten\" %7.1f ms raw, %7.1f ms without the %d ms start-up "
                "timer (aim < 500 ms); made->\"Ej ansluten\" %7.1f ms raw, %7.1f ms without it; timer "
                "fired->\"Ej ansluten\" %7.1f ms\n",
                name, run.madeToShownMs, run.shownToStatusMs, run.shownToStatusMs - TMainForm::StartupDelayMs,
                TMainForm::StartupDelayMs, madeToStatusMs, madeToStatusMs - TMainForm::StartupDelayMs, run.timerToStatusMs);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessWindow();
    QApplication app(argc, argv);

    VendorFixture vendor;
    vendor.Serve(QStringLiteral("logger.txt"), "PELKOR_FW 500\r\n");
    vendor.Serve(QStringLiteral("pelkor.txt"), ControlFile());
    // No device: the adapter search looks at empty folders.
    QTemporaryDir nowhere;
    InstallationSettings installation = vendor.Installation();
    installation.SysfsRoot = nowhere.filePath(QStringLiteral("sys"));
    installation.DevRoot = nowhere.filePath(QStringLiteral("dev"));

    std::vector<Run> runs;
    for (int i = 0; i < Runs; ++i) {
        Run run;
        if (!OneRun(installation, run))
            return 1;
        runs.push_back(run);
    }

    Print("first", runs.front());
    std::vector<Run> rest(runs.begin() + 1, runs.end());
    std::sort(rest.begin(), rest.end(), [](const Run& a, const Run& b) { return a.shownToStatusMs < b.shownToStatusMs; });
    for (const Run& run : rest)
        std::printf("  later run: shown->\"Ej ansluten\" %.1f ms raw, timer fired->\"Ej ansluten\" %.1f ms\n",
                    run.shownToStatusMs, run.timerToStatusMs);
    Print("median", rest[rest.size() / 2]);
    return 0;
}
