#pragma once

#include "ConsoleReportSink.h"

#include "device/VigilnavPelkor.h"
#include "net/FtpClient.h"
#include "net/HttpClient.h"

// The device object of one command-line run, set up as the window program sets up its own: log
// and progress on the console, and the clients of the vendor's servers from the installation
// settings, cancelled with the device's work.
struct CliDevice {
    CliDevice();
    CliDevice(const CliDevice&) = delete;
    CliDevice& operator=(const CliDevice&) = delete;

    ConsoleReportSink sink;
    TVigilPelkor ab;
    THttpClient Http;
    TFtpClient Ftp;

    // The common start of a device command: "Söker efter enhet...", then attach to whichever family
    // is there; a failure logs "Kan ej hitta enheten..." and gives false.
    bool Attach();

    // Runs a flow: true when it ended with its success line. An error escaping it becomes the
    // one line the window program would log.
    bool Run(const std::function<bool()>& flow);
};
