#pragma once

// The login message, the first framed message of a game connection: the
// client's versions, then one RSA-sized block with the XTEA key, the
// credentials, the echo of the server's challenge and the extended data, in
// the layout that the version and the features ask for. It is built from
// plain values, so that it reads nothing of the session.
//
// NOTE: with feature 63 the block is enciphered as one RSA block. A block
// that does not fit the key is refused, never enciphered in part: the part
// left out would carry the XTEA key and the credentials in the clear. For
// the same reason a password goes out without that encryption only when the
// caller allows it.

#include <client/game/sessionprotocol.h>
#include <client/version/gamefeature.h>
#include <framework/net/declarations.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

using GameFeatures = std::bitset<Zmb::LastGameFeature>;

struct LoginValues
{
    uint16_t os = 0;
    uint16_t protocolVersion = 0;
    uint16_t clientVersion = 0;
    GameFeatures features;
    // Of the loaded assets: the digest the login names them by from client
    // version 1334 on, the content revision before.
    std::string assetsDigest;
    uint16_t contentRevision = 0;
    SessionProtocol::Credentials credentials;
    // The key this login hands the server (feature 63).
    std::array<uint32_t, 4> xteaKey{};
    uint32_t challengeTimestamp = 0;
    uint8_t challengeRandom = 0;
    // What scripts want sent in place of the default block; empty for none.
    std::string extendedData;
    // Bytes of the RSA key; the block is filled to one key's size.
    int rsaKeySize = 0;
    // A password may go out without RSA (feature 63 off), for servers that
    // never had it.
    bool unencryptedPasswordAllowed = false;
};

class LoginPacketWriter
{
public:
    // The first from client version 1281: the version as decimal text.
    static constexpr uint16_t kVersionTextVersion = 1281;
    // From this client version on the assets are named by their digest.
    static constexpr uint16_t kAssetsDigestVersion = 1334;

    explicit LoginPacketWriter(const LoginValues& values) : m_values(values) {}

    // The message, enciphered when feature 63 asks for it. Throws
    // stdext::exception when the login must not go out: a password without
    // RSA that was not allowed, an account that is no number where one is
    // needed, no RSA key, or a block longer than the key.
    OutputMessagePtr write();
    // Whether the message holds the client's default extended block, which
    // announces feature 74.
    bool writesDefaultExtendedBlock() const { return m_values.extendedData.empty(); }

private:
    bool has(Zmb::GameFeature feature) const { return m_values.features.test(feature); }
    bool encrypts() const { return has(Zmb::GameLoginPacketEncryption); }
    void checkAllowed() const;
    void writeVersions();
    void writeKey();
    void writeCredentials();
    void writeExtendedData();
    void writeDefaultExtendedBlock();
    // Fills the block to one key's size and enciphers it.
    void finishBlock();
    uint32_t accountNumber() const;

    const LoginValues& m_values;
    OutputMessagePtr m_message;
    uint32_t m_blockStart = 0;
};
