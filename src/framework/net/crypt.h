#pragma once

// g_crypt: random UUIDs, the machine UUID that scripts keep between runs in
// sealed form, the sealing of short texts, the game protocol's RSA key and
// its login signature. Used on the logic thread only.

#include "dravelinsignature.h"

#include <filesystem>
#include <memory>
#include <string>

#include <boost/uuid/uuid.hpp>

class RsaKey;
class TextSealer;

class Crypt
{
public:
    // What a sealed text is bound to besides this installation's key: the
    // machine UUID for the texts of scripts, a fixed label for the machine
    // UUID's own sealed form.
    enum class SealContext {
        MachineUuid,
        Fixed,
    };

    Crypt();
    ~Crypt();
    Crypt(const Crypt&) = delete;
    Crypt& operator=(const Crypt&) = delete;

    std::string genUUID();
    // Takes a sealed UUID text: false for an empty argument or a text that
    // does not open to 36 characters; throws stdext::exception for 36
    // characters that are not UUID text. The machine UUID changes only when
    // the result is true.
    bool setMachineUUID(const std::string& sealed);
    // The sealed text of the machine UUID, made on the first call when none
    // was set; the same text on every call until the machine UUID changes.
    std::string getMachineUUID();

    std::string encrypt(const std::string& text, SealContext context);
    // The empty text for anything that does not open.
    std::string decrypt(const std::string& sealed, SealContext context);

    void rsaSetPublicKey(const std::string& modulus, const std::string& exponent);
    void rsaSetPrivateKey(const std::string& prime1, const std::string& prime2, const std::string& privateExponent);
    // Back to no key: RSA blocks are refused until a key is set again.
    void rsaClearKey();
    // The modulus size in bytes; 0 before a key is set.
    int rsaGetSize() const;
    const RsaKey& getRsaKey() const { return *m_rsaKey; }

    uint32_t generateDravelinSignature(uint16_t os, uint16_t version, uint32_t key0, uint32_t key1, uint32_t key2, uint32_t key3,
        uint32_t challengeTime, uint8_t challengeByte) const;
    void setDravelinSignatureSettings(const DravelinSignatureSettings& settings) { m_signatureSettings = settings; }

    // Where the sealing key is kept; empty means the write directory.
    void setSealingKeyDirectory(std::filesystem::path directory);

private:
    boost::uuids::uuid m_machineUuid{};
    std::string m_sealedMachineUuid;
    std::unique_ptr<RsaKey> m_rsaKey;
    std::unique_ptr<TextSealer> m_sealer;
    DravelinSignatureSettings m_signatureSettings;
};

extern Crypt g_crypt;
