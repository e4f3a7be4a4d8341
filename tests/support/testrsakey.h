#pragma once

#include <string>

// A fresh RSA key made by OpenSSL for one test, as decimal texts: no key is
// built into the program or its tests.
struct TestRsaKey
{
    std::string modulus;
    std::string publicExponent;
    std::string privateExponent;
    std::string prime1;
    std::string prime2;
};

TestRsaKey generateTestRsaKey(unsigned bits);
