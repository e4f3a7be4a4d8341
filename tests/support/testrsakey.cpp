/*
 * Makes RSA keys through OpenSSL's EVP interface and runs the raw private-key operation on them.
 * generateTestRsaKey copies the key's numbers out as decimal texts and keeps the EVP_PKEY itself
 * beside them, so that size and decipher work on the very key the texts describe.
 */
#include "testrsakey.h"

#include <stdexcept>
#include <vector>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

std::string decimalParameter(const EVP_PKEY* key, const char* name)
{
    BIGNUM* number = nullptr;
    // With number null on entry OpenSSL allocates the BIGNUM, so it belongs to this function and
    // is freed below.
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1)
        throw std::runtime_error(std::string("no RSA parameter ") + name);
    char* text = BN_bn2dec(number);
    std::string decimal(text);
    OPENSSL_free(text);
    BN_free(number);
    return decimal;
}

}

TestRsaKey generateTestRsaKey(unsigned bits)
{
    const std::shared_ptr<EVP_PKEY> key(EVP_RSA_gen(bits), &EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("RSA key generation failed");
    return {decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_N), decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_E),
        decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_D), decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1),
        decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2), key};
}

int TestRsaKey::size() const
{
    return EVP_PKEY_get_size(key.get());
}

std::string TestRsaKey::decipher(std::string_view block) const
{
    // Without padding the block has to be exactly as long as the modulus, such as 256 bytes for a
    // 2048-bit key.
    if (static_cast<int>(block.size()) != size())
        return {};
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    std::vector<unsigned char> plain(block.size());
    size_t plainSize = plain.size();
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) <= 0 ||
        EVP_PKEY_decrypt(context.get(), plain.data(), &plainSize, reinterpret_cast<const unsigned char*>(block.data()), block.size()) <=
            0) {
        // OpenSSL queues its errors per thread; an entry left here could be taken for the failure
        // of a later call.
        ERR_clear_error();
        return {};
    }
    return {reinterpret_cast<const char*>(plain.data()), plainSize};
}
