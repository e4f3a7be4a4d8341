#include "testrsakey.h"

#include <memory>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

std::string decimalParameter(const EVP_PKEY* key, const char* name)
{
    BIGNUM* number = nullptr;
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
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(bits), &EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("RSA key generation failed");
    return {decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_N), decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_E),
        decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_D), decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1),
        decimalParameter(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2)};
}
