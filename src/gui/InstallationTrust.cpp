/*
 * Verifies a certificate chain with OpenSSL against only the authorities read from caFile: each
 * goes into a fresh X509_STORE, the chain's other certificates go into an untrusted stack, and
 * X509_verify_cert builds a path from the leaf. A verified leaf must then also match host, as a
 * DNS name or as an IP address. An empty chain, an empty or unreadable caFile, or any certificate
 * that fails to convert returns false.
 */
#include "InstallationTrust.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

X509Ptr ToX509(const QSslCertificate& certificate)
{
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    // d2i_X509 gives null for DER it cannot parse; the deleter frees the certificate when the
    // pointer goes.
    return X509Ptr(d2i_X509(nullptr, &bytes, der.size()), &X509_free);
}

} // namespace

bool SignedByInstallationCa(const QList<QSslCertificate>& chain, const QString& host, const QString& caFile)
{
    if (chain.isEmpty() || caFile.isEmpty())
        return false;
    // A missing file or one without certificates gives an empty list and so false.
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile);
    if (authorities.isEmpty())
        return false;

    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
    // sk_X509_push takes no reference of its own, so the chain's certificates stay alive in kept
    // until verification is over; kept is declared before the stack and context, which are
    // therefore destroyed first.
    std::vector<X509Ptr> kept;
    for (const QSslCertificate& authority : authorities) {
        X509Ptr ca = ToX509(authority);
        if (!ca || X509_STORE_add_cert(store.get(), ca.get()) != 1)
            return false;
        kept.push_back(std::move(ca));
    }
    X509Ptr leaf = ToX509(chain.first());
    // sk_X509_free releases only the stack; the certificates in it are freed through kept.
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> untrusted(sk_X509_new_null(), [](STACK_OF(X509)* s) { sk_X509_free(s); });
    for (qsizetype i = 1; i < chain.size(); ++i) {
        X509Ptr link = ToX509(chain[i]);
        if (!link || sk_X509_push(untrusted.get(), link.get()) == 0)
            return false;
        kept.push_back(std::move(link));
    }
    // A leaf that failed to convert is caught here, after the other links were checked.
    if (!leaf || !store || !untrusted)
        return false;
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), untrusted.get()) != 1)
        return false;
    if (X509_verify_cert(context.get()) != 1)
        return false;
    const QByteArray name = host.toUtf8();
    return X509_check_host(leaf.get(), name.constData(), size_t(name.size()), 0, nullptr) == 1
        || X509_check_ip_asc(leaf.get(), name.constData(), 0) == 1;
}
