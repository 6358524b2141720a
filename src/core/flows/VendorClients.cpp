#include "flows/VendorClients.h"

#include "device/VigilnavPelkor.h"
#include "seams/ReportSink.h"

namespace {

NetOptions CancellableOptions(const TVigilPelkor& device)
{
    NetOptions options = NetOptions::FromInstallation(device.Installation);
    options.CancelFlag = &device.Cancelled;
    return options;
}

} // namespace

VendorClients::VendorClients(TVigilPelkor& device)
    : Http(CancellableOptions(device))
    , Ftp(CancellableOptions(device))
    , Rest(std::make_unique<TRestConnection>(CancellableOptions(device)))
{
    Rest->Configure(device.Installation);
    // The web server and the REST service are often one host: one TLS connection serves both.
    Rest->ShareConnectionsWith(Http);
    // The device owns these clients, so it outlives every transfer they make.
    const auto toBar = [&device](qint64 done, qint64 total) {
        if (device.Bar != nullptr)
            device.Bar->SetBar(done, total);
    };
    Http.OnReceiveData = toBar;
    Ftp.OnWork = toBar;
}

void GiveVendorClients(TVigilPelkor& device)
{
    TVigilPelkor::VendorClientsHandle clients(new VendorClients(device), [](VendorClients* owned) { delete owned; });
    device.Http = &clients->Http;
    device.ftp = &clients->Ftp;
    device.Rest = clients->Rest.get();
    device.Vendor = std::move(clients);
}
