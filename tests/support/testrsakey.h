#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <openssl/types.h>

// A fresh RSA key made by OpenSSL for one test, as decimal texts: no key is
// built into the program or its tests. It deciphers with OpenSSL directly,
// as a server would, sharing nothing with the client's own RSA code.
struct TestRsaKey
{
    std::string modulus;
    std::string publicExponent;
    std::string privateExponent;
    std::string prime1;
    std::string prime2;
    std::shared_ptr<EVP_PKEY> key;

    // Raw RSA without padding of one key-sized block; empty when the block
    // is not the key's size or does not decipher.
    std::string decipher(std::string_view block) const;
    // The modulus size in bytes.
    int size() const;
};

TestRsaKey generateTestRsaKey(unsigned bits);
