#pragma once

#include <QByteArray>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace vendorsim {

// A certificate authority made at start and a server certificate it signs for 127.0.0.1 and
// localhost. Clients trust the server through the authority's PEM (the installation's CaFile).
class TlsIdentity {
public:
    static TlsIdentity Generate();

    QByteArray AuthorityPem() const;
    // Puts the server certificate and key on a context and refuses anything older than TLS 1.2.
    bool Configure(SSL_CTX& context) const;

private:
    std::shared_ptr<EVP_PKEY> FAuthorityKey;
    std::shared_ptr<X509> FAuthority;
    std::shared_ptr<EVP_PKEY> FServerKey;
    std::shared_ptr<X509> FServer;
};

} // namespace vendorsim
