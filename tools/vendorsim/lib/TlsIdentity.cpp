/*
 * Makes a throwaway certificate authority and a server certificate it signs. Each key is a new
 * P-256 key, and each certificate gets a random serial and is valid from an hour ago to thirty
 * days ahead. Generate must make the authority first, because the server certificate takes the
 * authority's name and key. Any OpenSSL failure during generation throws std::runtime_error.
 */
#include "TlsIdentity.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace vendorsim {

namespace {

// 30 × 24 × 3600 = 2 592 000 seconds, which is thirty days.
constexpr long ValiditySeconds = 30L * 24 * 3600;

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

std::shared_ptr<EVP_PKEY> NewKey()
{
    // An elliptic-curve key on the P-256 curve.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key");
    return {key, EVP_PKEY_free};
}

// The context names issuer and subject, which the key-identifier extensions need.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, value);
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores its own copy of the extension, so ours is freed here.
    X509_EXTENSION_free(ext);
}

std::shared_ptr<X509> NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority)
{
    std::shared_ptr<X509> cert(X509_new(), X509_free);
    Check(cert != nullptr, "certificate");
    // Version value 2 means X.509 v3, which is needed for the extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clearing the top bit keeps the 128-bit serial positive as an ASN.1 integer.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // The start is set an hour back, so a client whose clock runs slightly behind still accepts
    // the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), ValiditySeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("pelkor-vendorsim"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the certificate is self-signed: it names itself as issuer and its own key
    // signs it.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (authority) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // Links the server certificate to the authority through the authority's subject key
        // identifier.
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // For the authority, issuerKey is its own key.
    Check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signature");
    return cert;
}

} // namespace

// The authority comes first, because the server certificate is signed with its name and key.
TlsIdentity TlsIdentity::Generate()
{
    TlsIdentity identity;
    identity.FAuthorityKey = NewKey();
    identity.FAuthority = NewCertificate(identity.FAuthorityKey.get(), "pelkor-vendorsim test authority", nullptr,
                                         identity.FAuthorityKey.get(), true);
    identity.FServerKey = NewKey();
    identity.FServer = NewCertificate(identity.FServerKey.get(), "127.0.0.1", identity.FAuthority.get(),
                                      identity.FAuthorityKey.get(), false);
    return identity;
}

QByteArray TlsIdentity::AuthorityPem() const
{
    // Writes the PEM into a memory BIO and copies the bytes out before freeing the BIO.
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, FAuthority.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return pem;
}

bool TlsIdentity::Configure(SSL_CTX& context) const
{
    // The checks are chained with &&, so the first failure stops the rest and yields false.
    return SSL_CTX_use_certificate(&context, FServer.get()) == 1 && SSL_CTX_use_PrivateKey(&context, FServerKey.get()) == 1
        && SSL_CTX_check_private_key(&context) == 1 && SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) == 1;
}

} // namespace vendorsim
