#pragma once

#include "net/FtpClient.h"
#include "net/HttpClient.h"
#include "server/RestConnection.h"

#include <memory>

class TVigilPelkor;

// The clients of the vendor's servers for one device object, set up from its installation
// settings: the web client and the FTP client (their transfers shown on the device's progress
// bar) and the REST connection with the installation's credentials. Every transfer ends early when
// the device's work is cancelled.
class VendorClients {
public:
    explicit VendorClients(TVigilPelkor& device);
    VendorClients(const VendorClients&) = delete;
    VendorClients& operator=(const VendorClients&) = delete;

    THttpClient Http;
    TFtpClient Ftp;
    std::unique_ptr<TRestConnection> Rest;
};

// Puts a new set of clients together for device and hands them to it: the device owns them from
// then on (releasing any it had), and its Http, ftp and Rest point into them for as long as it
// lives. The window and the command line do this once, when they make their device object.
void GiveVendorClients(TVigilPelkor& device);
