/*
 * Makes a throwaway certificate authority with OpenSSL, issues server certificates signed by it,
 * and points OpenSSL's trust variables at it. makeCertificate fills in what authority and leaf
 * share; the caller then sets the issuer, adds extensions and signs, in that order, because the
 * signature covers all the rest. Certificates and keys leave as PEM text, and only ScopedTrust
 * writes one to disk.
 */
#include "testcertificates.h"

#include <cstdint>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

constexpr long kDay = 24 * 60 * 60;

struct KeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioDeleter
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertificatePtr = std::unique_ptr<X509, CertificateDeleter>;

// OpenSSL reports failure through return values; this turns them into exceptions, and the owning
// pointers free what was already made.
void check(bool done, const char* what)
{
    if (!done)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyPtr makeKey()
{
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "EC key");
    return key;
}

std::string pemOfCertificate(X509* certificate)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM");
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied out before the BIO is
    // freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string keyPem(EVP_PKEY* key)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    // The null cipher and password arguments leave the key unencrypted, so it loads without a
    // prompt.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer and subject let values be derived: "hash" comes from the subject's public key,
    // "keyid" from the issuer's key identifier. The certificate therefore needs its key before
    // extensions are added.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// Valid from an hour ago for a day, or from two days ago until yesterday.
CertificatePtr makeCertificate(EVP_PKEY* key, const std::string& commonName, TestCertificateAuthority::Validity validity)
{
    // Shared by all authorities in the process, whose names are the same, so that issuer and
    // serial together do not repeat.
    static int64_t serial = 1;
    CertificatePtr certificate(X509_new());
    X509* x = certificate.get();
    // Versions count from 0, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set_int64(X509_get_serialNumber(x), serial++);
    const bool expired = validity == TestCertificateAuthority::Validity::Expired;
    X509_gmtime_adj(X509_getm_notBefore(x), expired ? -2 * kDay : -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), expired ? -kDay : kDay);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return certificate;
}

bool isIpLiteral(const std::string& name)
{
    return name.find_first_not_of("0123456789.") == std::string::npos || name.find(':') != std::string::npos;
}

}

struct TestCertificateAuthority::Keys
{
    KeyPtr key;
    CertificatePtr certificate;
};

TestCertificateAuthority::TestCertificateAuthority() : m_keys(std::make_unique<Keys>())
{
    m_keys->key = makeKey();
    m_keys->certificate = makeCertificate(m_keys->key.get(), "Zembra Test Authority", Validity::Current);
    X509* x = m_keys->certificate.get();
    // The authority is its own issuer, which makes it a self-signed root.
    X509_set_issuer_name(x, X509_get_subject_name(x));
    addExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Leaves copy this identifier into their authority key identifier, so it must be present
    // before any is issued.
    addExtension(x, x, NID_subject_key_identifier, "hash");
    check(X509_sign(x, m_keys->key.get(), EVP_sha256()) > 0, "sign the authority");
    m_certificatePem = pemOfCertificate(x);
}

// Defaulted after Keys is complete, as unique_ptr needs the full type to delete it.
TestCertificateAuthority::~TestCertificateAuthority() = default;

// Each call makes a fresh key. The first name also becomes the common name; with no names that is
// "server" and the alternative names are left out.
TlsIdentity TestCertificateAuthority::issue(const std::vector<std::string>& names, Validity validity) const
{
    const KeyPtr key = makeKey();
    const CertificatePtr certificate = makeCertificate(key.get(), names.empty() ? "server" : names.front(), validity);
    X509* x = certificate.get();
    X509* issuer = m_keys->certificate.get();
    X509_set_issuer_name(x, X509_get_subject_name(issuer));
    std::string alternativeNames;
    for (const std::string& name : names)
        alternativeNames += (alternativeNames.empty() ? "" : ",") + std::string(isIpLiteral(name) ? "IP:" : "DNS:") + name;
    if (!alternativeNames.empty())
        addExtension(x, issuer, NID_subject_alt_name, alternativeNames);
    addExtension(x, issuer, NID_basic_constraints, "CA:FALSE");
    addExtension(x, issuer, NID_ext_key_usage, "serverAuth");
    addExtension(x, issuer, NID_authority_key_identifier, "keyid");
    // Signed with the authority's key, not the leaf's own, so that the chain leads to the
    // authority.
    check(X509_sign(x, m_keys->key.get(), EVP_sha256()) > 0, "sign the leaf");
    return {pemOfCertificate(x), keyPem(key.get())};
}

// The directory member has to be declared before the two variables, whose initialisers use it.
// OpenSSL reads these variables when a context loads its default trust paths, so the scope must
// begin before that.
ScopedTrust::ScopedTrust(const TestCertificateAuthority& authority)
    : m_file("SSL_CERT_FILE", m_directory.writeFile("authority.pem", authority.certificatePem()).string()),
      // An empty folder in place of the system's: nothing else is trusted.
      m_directoryVariable("SSL_CERT_DIR", m_directory.path().string())
{}
