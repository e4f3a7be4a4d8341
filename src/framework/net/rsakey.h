#pragma once

// The game protocol's one RSA key, set by scripts from decimal texts and
// applied without padding to one key-sized block, as the login block needs.
// The setters follow the rules scripts have always relied on: a component
// whose text holds no number keeps its value, and the private exponent is
// taken only once the key has a modulus and a public exponent.
//
// NOTE: RSA without padding is only sound for the protocol's own block,
// whose first byte keeps it below the modulus; use it for nothing else.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <openssl/types.h>

class RsaKey
{
public:
    RsaKey();
    ~RsaKey();
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    // Modulus and public exponent.
    void setPublicKey(const std::string& modulus, const std::string& exponent);
    // The prime factors and the private exponent.
    void setPrivateKey(const std::string& prime1, const std::string& prime2, const std::string& privateExponent);

    // Forgets every component.
    void clear();

    // Whether a public key can encipher.
    bool isSet() const { return m_publicKey != nullptr; }
    // The modulus size in bytes; 0 before a modulus is set.
    int size() const;

    // Both work in place on a block of exactly size() bytes, and return
    // false when the key cannot do the step.
    bool encrypt(std::span<uint8_t> block) const;
    bool decrypt(std::span<uint8_t> block) const;

private:
    struct BignumFree
    {
        void operator()(BIGNUM* number) const;
    };
    struct KeyFree
    {
        void operator()(EVP_PKEY* key) const;
    };
    using Bignum = std::unique_ptr<BIGNUM, BignumFree>;
    using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

    static Bignum parseDecimal(const std::string& text);
    // Makes the OpenSSL keys anew from the components.
    void rebuild();
    Key makeKey(bool withPrivatePart) const;
    bool apply(EVP_PKEY* key, bool decipher, std::span<uint8_t> block) const;

    Bignum m_modulus;
    Bignum m_publicExponent;
    Bignum m_privateExponent;
    Bignum m_prime1;
    Bignum m_prime2;
    Key m_publicKey;
    Key m_privateKey;
};
