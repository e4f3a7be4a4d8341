#include "rsakey.h"

#include <vector>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

namespace {

struct ParamBuildFree
{
    void operator()(OSSL_PARAM_BLD* build) const { OSSL_PARAM_BLD_free(build); }
};
struct ParamFree
{
    void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};
struct ContextFree
{
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BnContextFree
{
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};

// The three numbers that let OpenSSL decipher by the Chinese remainder
// theorem; empty when the factors do not allow it.
using SecretNumber = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;
struct CrtParameters
{
    SecretNumber exponent1{BN_new(), &BN_clear_free};
    SecretNumber exponent2{BN_new(), &BN_clear_free};
    SecretNumber coefficient{BN_new(), &BN_clear_free};
};

bool computeCrt(const BIGNUM* privateExponent, const BIGNUM* prime1, const BIGNUM* prime2, CrtParameters& crt)
{
    std::unique_ptr<BN_CTX, BnContextFree> context(BN_CTX_new());
    SecretNumber less1(BN_new(), &BN_clear_free);
    if (!context || !less1 || !crt.exponent1 || !crt.exponent2 || !crt.coefficient)
        return false;
    return BN_sub(less1.get(), prime1, BN_value_one()) && BN_mod(crt.exponent1.get(), privateExponent, less1.get(), context.get()) &&
        BN_sub(less1.get(), prime2, BN_value_one()) && BN_mod(crt.exponent2.get(), privateExponent, less1.get(), context.get()) &&
        BN_mod_inverse(crt.coefficient.get(), prime2, prime1, context.get()) != nullptr;
}

}

void RsaKey::BignumFree::operator()(BIGNUM* number) const
{
    BN_clear_free(number);
}

void RsaKey::KeyFree::operator()(EVP_PKEY* key) const
{
    EVP_PKEY_free(key);
}

RsaKey::RsaKey() = default;
RsaKey::~RsaKey() = default;

RsaKey::Bignum RsaKey::parseDecimal(const std::string& text)
{
    BIGNUM* number = nullptr;
    if (BN_dec2bn(&number, text.c_str()) == 0)
        return {};
    return Bignum(number);
}

void RsaKey::setPublicKey(const std::string& modulus, const std::string& exponent)
{
    Bignum newModulus = parseDecimal(modulus);
    Bignum newExponent = parseDecimal(exponent);
    // A key never has only one of the two.
    if ((!newModulus && !m_modulus) || (!newExponent && !m_publicExponent))
        return;
    if (newModulus)
        m_modulus = std::move(newModulus);
    if (newExponent)
        m_publicExponent = std::move(newExponent);
    rebuild();
}

void RsaKey::setPrivateKey(const std::string& prime1, const std::string& prime2, const std::string& privateExponent)
{
    Bignum newExponent = parseDecimal(privateExponent);
    if (newExponent && m_modulus && m_publicExponent)
        m_privateExponent = std::move(newExponent);
    Bignum newPrime1 = parseDecimal(prime1);
    Bignum newPrime2 = parseDecimal(prime2);
    if ((newPrime1 || m_prime1) && (newPrime2 || m_prime2)) {
        if (newPrime1)
            m_prime1 = std::move(newPrime1);
        if (newPrime2)
            m_prime2 = std::move(newPrime2);
    }
    rebuild();
}

void RsaKey::clear()
{
    m_modulus.reset();
    m_publicExponent.reset();
    m_privateExponent.reset();
    m_prime1.reset();
    m_prime2.reset();
    rebuild();
}

int RsaKey::size() const
{
    return m_modulus ? BN_num_bytes(m_modulus.get()) : 0;
}

void RsaKey::rebuild()
{
    m_publicKey = m_modulus && m_publicExponent ? makeKey(false) : Key();
    m_privateKey = m_publicKey && m_privateExponent ? makeKey(true) : Key();
}

RsaKey::Key RsaKey::makeKey(bool withPrivatePart) const
{
    std::unique_ptr<OSSL_PARAM_BLD, ParamBuildFree> build(OSSL_PARAM_BLD_new());
    if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, m_modulus.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, m_publicExponent.get()))
        return {};
    CrtParameters crt;
    if (withPrivatePart) {
        if (!OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, m_privateExponent.get()))
            return {};
        // Without all five factor numbers OpenSSL deciphers with d alone.
        if (m_prime1 && m_prime2 && computeCrt(m_privateExponent.get(), m_prime1.get(), m_prime2.get(), crt)) {
            if (!OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, m_prime1.get()) ||
                !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, m_prime2.get()) ||
                !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, crt.exponent1.get()) ||
                !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, crt.exponent2.get()) ||
                !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, crt.coefficient.get()))
                return {};
        }
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, withPrivatePart ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
        ERR_clear_error();
        return {};
    }
    return Key(key);
}

bool RsaKey::encrypt(std::span<uint8_t> block) const
{
    return m_publicKey && apply(m_publicKey.get(), false, block);
}

bool RsaKey::decrypt(std::span<uint8_t> block) const
{
    return m_privateKey && apply(m_privateKey.get(), true, block);
}

bool RsaKey::apply(EVP_PKEY* key, bool decipher, std::span<uint8_t> block) const
{
    if (block.size() != static_cast<size_t>(size()))
        return false;
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    std::vector<uint8_t> result(block.size());
    size_t resultSize = result.size();
    const bool done = context && (decipher ? EVP_PKEY_decrypt_init(context.get()) : EVP_PKEY_encrypt_init(context.get())) > 0 &&
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) > 0 &&
        (decipher ? EVP_PKEY_decrypt(context.get(), result.data(), &resultSize, block.data(), block.size())
                  : EVP_PKEY_encrypt(context.get(), result.data(), &resultSize, block.data(), block.size())) > 0 &&
        resultSize == block.size();
    if (!done) {
        ERR_clear_error();
        return false;
    }
    std::copy(result.begin(), result.end(), block.begin());
    OPENSSL_cleanse(result.data(), result.size());
    return true;
}
