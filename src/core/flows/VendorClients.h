#pragma once

#include "net/FtpClient.h"
#include "net/HttpClient.h"
#include "server/RestConnection.h"

#include <memory>

class ReportSink;
class TVigilPelkor;

// The clients of the vendor's servers for one device object, set up from the device object's
// installation settings and put on it: the web client (its downloads shown on the bar), the FTP
// client (its uploads shown on the bar) and the REST connection with the installation's
// credentials. Every transfer ends early when the device's work is cancelled. The window and the
// command line each own one beside their device object and release the two together; whichever
// goes first, the other is not used again.
class VendorClients {
public:
    VendorClients(TVigilPelkor& device, ReportSink& progress);
    VendorClients(const VendorClients&) = delete;
    VendorClients& operator=(const VendorClients&) = delete;

    THttpClient Http;
    TFtpClient Ftp;
    std::unique_ptr<TRestConnection> Rest;
};
