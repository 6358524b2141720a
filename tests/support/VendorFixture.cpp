#include "VendorFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

VendorFixture::VendorFixture(vendorsim::VendorOptions options)
{
    // Throws rather than start a server with no folder; the options' own Folder is always
    // overwritten with the temporary path.
    if (!FDir.isValid())
        throw std::runtime_error("no temporary folder for the vendor stand-in");
    options.Folder = FDir.path();
    FServer = std::make_unique<vendorsim::VendorServer>(std::move(options));
    FServer->Start();
}

VendorFixture::~VendorFixture()
{
    FServer->Stop();
}

InstallationSettings VendorFixture::Installation() const
{
    // Each call has the server write its installation file anew, then parses that file.
    return InstallationSettings::FromFile(FServer->WriteInstallation());
}

NetOptions VendorFixture::Net(int stallTimeoutMs) const
{
    NetOptions options;
    options.CaFile = FServer->CaFile();
    options.StallTimeoutMs = stallTimeoutMs;
    return options;
}

void VendorFixture::Serve(const QString& relative, const QByteArray& bytes) const
{
    const QString path = FServer->DataFolder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a served file");
}

QList<vendorsim::RecordedCall> VendorFixture::CallsTo(const QString& path) const
{
    QList<vendorsim::RecordedCall> calls;
    for (const auto& call : FServer->Calls()) {
        if (call.Path == path)
            calls.append(call);
    }
    return calls;
}

bool VendorFixture::ShowsSecret(const QString& text) const
{
    const auto& o = FServer->Options();
    for (const QString& secret : {o.Rest.Password, o.Pelkor.Password, o.Quibbel.Password}) {
        if (text.contains(secret))
            return true;
    }
    return false;
}
