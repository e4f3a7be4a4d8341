#pragma once

// Reads a client's login message as a game server does: the versions in the
// clear, then the RSA block, deciphered with the server's private key when
// the profile has feature 63. Its own field reader shares nothing with the
// client's message classes. What the block must hold (the leading zero,
// the zero byte before the credentials, zero padding to exactly one block,
// no byte after it) is checked, and each broken rule is reported.

#include "gameprofiles.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TestRsaKey;

// The extended block a client writes when scripts give none.
struct DefaultLoginBlock
{
    uint16_t build = 0;
    std::string tierByte;
    std::string flag;
    uint32_t signature = 0;
    std::string storeHighlights;
};

struct DecodedLogin
{
    uint16_t os = 0;
    uint16_t protocolVersion = 0;
    std::optional<uint32_t> clientVersion;
    std::optional<std::string> versionText;
    std::optional<std::string> assetsDigest;
    std::optional<uint16_t> contentRevision;
    // Zero when the profile has no feature 63.
    std::array<uint32_t, 4> xteaKey{};
    std::optional<std::string> sessionKey;
    std::optional<std::string> accountName;
    std::optional<uint32_t> accountNumber;
    std::string characterName;
    std::optional<std::string> password;
    std::optional<std::string> authenticatorToken;
    std::optional<uint32_t> challengeTimestamp;
    std::optional<uint8_t> challengeRandom;
    // The extended data's first string: the scripts' text, or the name that
    // opens the default block.
    std::string extendedData;
    std::optional<DefaultLoginBlock> defaultBlock;
    // The size of the block from its first byte to the end of the message,
    // and of the zero bytes that fill it.
    size_t blockSize = 0;
    size_t paddingSize = 0;
    // The rules the message broke; empty for a sound one.
    std::vector<std::string> problems;
};

class GameLoginDecoder
{
public:
    // The name that opens the default extended block.
    static constexpr std::string_view kDefaultBlockName = "Vemtu";

    // `key` deciphers the block of a profile with feature 63; `blockSize`
    // is the size the client fills the block to, the key's (0 without one).
    GameLoginDecoder(const GameProfile& profile, const TestRsaKey* key, int blockSize);

    DecodedLogin decode(std::string_view payload) const;
    const GameProfile& profile() const { return m_profile; }

private:
    class Reader;

    void readHeader(Reader& reader, DecodedLogin& login) const;
    void readBlock(Reader& reader, DecodedLogin& login) const;
    void readCredentials(Reader& reader, DecodedLogin& login) const;
    void readExtendedData(Reader& reader, DecodedLogin& login) const;

    GameProfile m_profile;
    const TestRsaKey* m_key;
    int m_blockSize;
};
