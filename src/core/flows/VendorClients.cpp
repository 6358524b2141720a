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

VendorClients::VendorClients(TVigilPelkor& device, ReportSink& progress)
    : Http(CancellableOptions(device))
    , Ftp(CancellableOptions(device))
    , Rest(std::make_unique<TRestConnection>(CancellableOptions(device)))
{
    Rest->Configure(device.Installation);
    Http.OnReceiveData = [&progress](qint64 done, qint64 total) { progress.SetBar(done, total); };
    Ftp.OnWork = [&progress](qint64 done, qint64 total) { progress.SetBar(done, total); };
    device.Http = &Http;
    device.ftp = &Ftp;
    device.Rest = Rest.get();
}
