#pragma once

#include "ConsoleReportSink.h"
#include "InterruptCancels.h"

#include "device/VigilnavPelkor.h"

#include <functional>

struct CliContext;

// Where a command's log lines go: stdout as the window would show them, stdout as "#" comments
// (a settings file), or stderr (stdout holds one JSON document).
enum class LogTo { Stdout, StdoutAsComments, Stderr };

// The device object of one command-line run, set up as the window program sets up its own: the
// installation's settings, log and progress on the console, and the clients of the vendor's
// servers, cancelled with the device's work.
struct CliDevice {
    explicit CliDevice(const CliContext& context, LogTo logTo = LogTo::Stdout);
    CliDevice(const CliDevice&) = delete;
    CliDevice& operator=(const CliDevice&) = delete;

    ConsoleReportSink sink;
    // With the clients of the vendor's servers it owns.
    TVigilPelkor ab;
    // Ctrl-C, a hang-up or a termination request stops the device work at its next block boundary
    // (and the transfers with it) instead of ending the process mid-exchange.
    InterruptCancels interrupts{ab.Cancelled};

    // Runs a flow: true when it ended with its success line. An error escaping it becomes the
    // one line the window program would log.
    bool Run(const std::function<bool()>& flow);
};
