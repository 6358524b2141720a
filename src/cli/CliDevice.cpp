#include "CliDevice.h"

#include "app/UnexpectedError.h"
#include "net/InstallationSettings.h"

namespace {

NetOptions Options(const std::atomic<bool>& cancelled)
{
    NetOptions options = NetOptions::FromInstallation(InstallationSettings::Current());
    options.CancelFlag = &cancelled;
    return options;
}

} // namespace

CliDevice::CliDevice()
    : Http(Options(ab.Cancelled))
    , Ftp(Options(ab.Cancelled))
{
    ab.SetReporting(&sink);
    ab.Http = &Http;
    ab.ftp = &Ftp;
    Http.OnReceiveData = [this](qint64 done, qint64 total) { sink.SetBar(done, total); };
    Ftp.OnWork = [this](qint64 done, qint64 total) { sink.SetBar(done, total); };
}

bool CliDevice::Attach()
{
    sink.Log(QStringLiteral("Söker efter enhet..."));
    if (ab.Connect(true, true, true, true))
        return true;
    sink.Log(QStringLiteral("Kan ej hitta enheten..."));
    return false;
}

bool CliDevice::Run(const std::function<bool()>& flow)
{
    try {
        return flow();
    } catch (...) {
        sink.Log(UnexpectedErrorLine(std::current_exception()));
        return false;
    }
}
