/*
 * Keeps the machine UUID with a cached sealed form, and passes sealing and RSA work on to the two
 * helpers it owns. Texts in the MachineUuid context are bound to m_machineUuid as it stands at the
 * call, so a stored UUID has to be restored through setMachineUUID before texts sealed under it
 * are opened. The UUID's own sealed form uses the fixed context, because it must open while the
 * UUID is still unknown.
 */
#include "crypt.h"

#include "rsakey.h"
#include "textsealer.h"
#include "uuid.h"

#include <framework/core/exception.h>

namespace {

// Binds the machine UUID's own sealed form; a label, not a secret.
constexpr std::array<uint8_t, 16> kFixedContext = {'z', 'e', 'm', 'b', 'r', 'a', ':', 'm', 'a', 'c', 'h', 'i', 'n', 'e', 'i', 'd'};
constexpr size_t kUuidTextLength = 36;

}

Crypt::Crypt() : m_rsaKey(std::make_unique<RsaKey>()), m_sealer(std::make_unique<TextSealer>()) {}

Crypt::~Crypt() = default;

std::string Crypt::genUUID()
{
    return Uuid::toText(Uuid::random());
}

bool Crypt::setMachineUUID(const std::string& sealed)
{
    if (sealed.empty())
        return false;
    const std::string text = decrypt(sealed, SealContext::Fixed);
    // A failed decrypt gives the empty text and ends here too. UUID text has 32 hex digits and 4
    // hyphens, 36 characters in all.
    if (text.size() != kUuidTextLength)
        return false;
    const std::optional<boost::uuids::uuid> uuid = Uuid::fromText(text);
    if (!uuid)
        throw stdext::exception("setMachineUUID: the sealed text does not hold a UUID");
    // Assigned after all the checks, so a refused text leaves the old UUID and its sealed form in
    // place.
    m_machineUuid = *uuid;
    // A text in the canonical form is what getMachineUUID would give.
    m_sealedMachineUuid = text == Uuid::toText(*uuid) ? sealed : std::string();
    return true;
}

std::string Crypt::getMachineUUID()
{
    // Nil stands for "none set or drawn yet".
    if (m_machineUuid.is_nil())
        m_machineUuid = Uuid::random();
    // Sealed once: every seal draws a new nonce, and scripts compare the
    // text with the one they stored.
    if (m_sealedMachineUuid.empty())
        m_sealedMachineUuid = encrypt(Uuid::toText(m_machineUuid), SealContext::Fixed);
    return m_sealedMachineUuid;
}

std::string Crypt::encrypt(const std::string& text, SealContext context)
{
    return m_sealer->seal(text, context == SealContext::MachineUuid ? TextSealer::Context(m_machineUuid.data) : kFixedContext);
}

std::string Crypt::decrypt(const std::string& sealed, SealContext context)
{
    return m_sealer->open(sealed, context == SealContext::MachineUuid ? TextSealer::Context(m_machineUuid.data) : kFixedContext);
}

void Crypt::rsaSetPublicKey(const std::string& modulus, const std::string& exponent)
{
    m_rsaKey->setPublicKey(modulus, exponent);
}

void Crypt::rsaSetPrivateKey(const std::string& prime1, const std::string& prime2, const std::string& privateExponent)
{
    m_rsaKey->setPrivateKey(prime1, prime2, privateExponent);
}

void Crypt::rsaClearKey()
{
    m_rsaKey->clear();
}

int Crypt::rsaGetSize() const
{
    return m_rsaKey->size();
}

uint32_t Crypt::generateDravelinSignature(uint16_t os, uint16_t version, uint32_t key0, uint32_t key1, uint32_t key2, uint32_t key3,
    uint32_t challengeTime, uint8_t challengeByte) const
{
    return dravelinSignature(m_signatureSettings, {os, version, {key0, key1, key2, key3}, challengeTime, challengeByte});
}

void Crypt::setSealingKeyDirectory(std::filesystem::path directory)
{
    // The cached text was sealed under the previous directory's key. Dropping it makes the next
    // getMachineUUID seal again, while the UUID itself stays the same.
    m_sealedMachineUuid.clear();
    m_sealer->setKeyDirectory(std::move(directory));
}
