#pragma once

#include "VendorServer.h"
#include "config/InstallationSettings.h"
#include "net/NetOptions.h"

#include <QTemporaryDir>

#include <memory>

// A running stand-in of the vendor's servers in a temporary folder on free loopback ports, with
// the installation settings and client options that point at it. Stopped and removed on
// destruction.
class VendorFixture {
public:
    explicit VendorFixture(vendorsim::VendorOptions options = {});
    ~VendorFixture();
    VendorFixture(const VendorFixture&) = delete;
    VendorFixture& operator=(const VendorFixture&) = delete;

    vendorsim::VendorServer& Server() { return *FServer; }

    // The settings read back from the installation file the server writes.
    InstallationSettings Installation() const;
    // Client options that trust the server's certificate authority.
    NetOptions Net(int stallTimeoutMs = 30000) const;

    QString Url(const QString& relative) const { return FServer->WebServer() + relative; }
    // Writes a file below the served folder, making folders as needed.
    void Serve(const QString& relative, const QByteArray& bytes) const;
    // True when `text` contains any of the server's passwords.
    bool ShowsSecret(const QString& text) const;
    // The calls whose path is `path`, in order.
    QList<vendorsim::RecordedCall> CallsTo(const QString& path) const;

private:
    QTemporaryDir FDir;
    std::unique_ptr<vendorsim::VendorServer> FServer;
};
