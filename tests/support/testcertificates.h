#pragma once

// A certificate authority made at test time (EC P-256 keys, made in
// milliseconds), the server identities it signs, and the trust a client
// test puts in it through SSL_CERT_FILE. Nothing here comes from outside
// the test run.

#include "scopedenvironment.h"
#include "temporarydirectory.h"

#include <memory>
#include <string>
#include <vector>

// A certificate chain's leaf and its private key, in PEM.
struct TlsIdentity
{
    std::string certificatePem;
    std::string keyPem;
};

class TestCertificateAuthority
{
public:
    enum class Validity {
        Current,
        // Ended yesterday.
        Expired,
    };

    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // A server certificate for the names: IP literals become address
    // entries, the rest DNS names.
    TlsIdentity issue(const std::vector<std::string>& names, Validity validity = Validity::Current) const;
    const std::string& certificatePem() const { return m_certificatePem; }

private:
    struct Keys;

    std::unique_ptr<Keys> m_keys;
    std::string m_certificatePem;
};

// For its scope, the authority's certificate is the only one a TLS client
// of this process trusts.
class ScopedTrust
{
public:
    explicit ScopedTrust(const TestCertificateAuthority& authority);

private:
    TemporaryDirectory m_directory;
    ScopedEnv m_file;
    ScopedEnv m_directoryVariable;
};
