#pragma once

#include <QString>

#include <functional>
#include <optional>

// An FTDI adapter holds an answer shorter than its USB packet until its latency timer runs out
// (16 ms unless told otherwise), so every command-and-answer exchange waits that long whatever
// the line speed. Lowering the timer to 1 ms is what makes block-by-block flash work fast.

// How the request for low latency on the adapter just opened ended.
enum class LowLatencyOutcome {
    NotRequested, // not an FTDI adapter: nothing was asked
    DriverFlag,   // the serial driver took its low-latency flag
    TimerSet,     // the adapter's latency timer was written
    AlreadyLow,   // the latency timer was already at its lowest (a udev rule, say)
    Refused,      // neither could be done: every exchange waits for the adapter's timer
};

constexpr int LowestLatencyTimerMs = 1;
constexpr int DefaultLatencyTimerMs = 16;

// Where Linux shows an FTDI adapter's latency timer: <sysfsRoot>/class/tty/<ttyName>/device/latency_timer.
QString LatencyTimerPath(const QString& sysfsRoot, const QString& ttyName);
// The timer in milliseconds (0 to 255); nothing when the attribute is missing or holds no such number.
std::optional<int> ReadLatencyTimer(const QString& path);
// Writes the timer into an existing attribute; never creates the file.
bool WriteLatencyTimer(const QString& path, int ms);
// The serial driver's low-latency flag (TIOCSSERIAL with ASYNC_LOW_LATENCY) on an open line;
// false when the driver refuses it, as a pseudo-terminal does.
bool RequestDriverLowLatency(int fd);
// The driver's flag first; then the latency timer is checked and, unless it is already at its
// lowest, written. DecideLowLatency is that choice without the system calls: lowerTimer writes
// the timer and says whether it could.
LowLatencyOutcome DecideLowLatency(bool driverTookFlag, std::optional<int> timer, const std::function<bool()>& lowerTimer);
LowLatencyOutcome RequestLowLatency(int fd, const QString& timerPath);

// The one log line for an adapter whose latency could not be lowered: what it costs and how to
// enable it.
QString LowLatencyAdvice();
