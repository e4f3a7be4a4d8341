/*
 * Turns a client's login message into a DecodedLogin, with the profile's features and version
 * deciding which fields are there. decode reads the clear header, deciphers the rest if the
 * profile calls for it, and reads the block with a second Reader. The fields carry no tags, so the
 * reads must keep the exact order of the message. Both readers add to the login's one problem
 * list, and reading goes on after a broken rule; only a missing key or a failed deciphering ends
 * it early.
 */
#include "gamelogindecoder.h"

#include "testrsakey.h"

#include <fmt/format.h>

namespace {

constexpr uint16_t kLoginVersionTextVersion = 1281;
constexpr uint16_t kLoginDigestVersion = 1334;
constexpr uint8_t kLoginOpcode = 0x0A;

}

// Little-endian fields off the front of the bytes; a field that runs past
// the end reads as zero (or empty) and is reported once.
class GameLoginDecoder::Reader
{
public:
    Reader(std::string_view bytes, std::vector<std::string>& problems) : m_bytes(bytes), m_problems(problems) {}

    // Takes the lowest byte first, so 0A 05 read as two bytes gives 0x050A.
    uint64_t number(size_t width, std::string_view field)
    {
        if (!has(width, field))
            return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= uint64_t{static_cast<uint8_t>(m_bytes[m_at + i])} << (8 * i);
        m_at += width;
        return value;
    }
    uint8_t u8(std::string_view field) { return static_cast<uint8_t>(number(1, field)); }
    uint16_t u16(std::string_view field) { return static_cast<uint16_t>(number(2, field)); }
    uint32_t u32(std::string_view field) { return static_cast<uint32_t>(number(4, field)); }
    // Reads a two-byte length and then that many bytes. A length that is itself cut off reads as
    // 0, so the result is empty without a second report.
    std::string string(std::string_view field)
    {
        const uint16_t length = u16(field);
        if (!has(length, field))
            return {};
        std::string text(m_bytes.substr(m_at, length));
        m_at += length;
        return text;
    }
    void zero(std::string_view field)
    {
        if (const uint8_t byte = u8(field); byte != 0)
            m_problems.push_back(fmt::format("{} is {}, not 0", field, byte));
    }

    size_t position() const { return m_at; }
    std::string_view rest() const { return m_bytes.substr(std::min(m_at, m_bytes.size())); }

private:
    // Guards each read. On a failure the position jumps to the end: with 3 bytes left, a four-byte
    // field drops all three, and later fields fail too without a report of their own.
    bool has(size_t count, std::string_view field)
    {
        if (m_at + count <= m_bytes.size())
            return true;
        if (!m_overrun)
            m_problems.push_back(fmt::format("the message ends inside {}", field));
        m_overrun = true;
        m_at = m_bytes.size();
        return false;
    }

    std::string_view m_bytes;
    // Refers to the login's own list, so the login must outlive the reader.
    std::vector<std::string>& m_problems;
    size_t m_at = 0;
    bool m_overrun = false;
};

GameLoginDecoder::GameLoginDecoder(const GameProfile& profile, const TestRsaKey* key, int blockSize)
    : m_profile(profile), m_key(key), m_blockSize(blockSize)
{}

DecodedLogin GameLoginDecoder::decode(std::string_view payload) const
{
    DecodedLogin login;
    Reader header(payload, login.problems);
    readHeader(header, login);
    const std::string_view sent = header.rest();
    // Measured before deciphering, since readBlock holds this size against what the client should
    // have sent.
    login.blockSize = sent.size();
    std::string block(sent);
    if (m_profile.has(Zmb::GameLoginPacketEncryption)) {
        if (!m_key) {
            login.problems.emplace_back("no key to decipher the block with");
            return login;
        }
        block = m_key->decipher(sent);
        if (block.empty()) {
            login.problems.push_back(fmt::format("a block of {} bytes does not decipher with a key of {}", sent.size(), m_key->size()));
            return login;
        }
    }
    // The reader only views the block, which therefore has to stay alive until readBlock returns.
    Reader reader(block, login.problems);
    readBlock(reader, login);
    return login;
}

void GameLoginDecoder::readHeader(Reader& reader, DecodedLogin& login) const
{
    if (const uint8_t opcode = reader.u8("the opcode"); opcode != kLoginOpcode)
        login.problems.push_back(fmt::format("opcode 0x{:02X}, not the login's", opcode));
    login.os = reader.u16("the operating system");
    login.protocolVersion = reader.u16("the protocol version");
    if (m_profile.has(Zmb::GameClientVersion))
        login.clientVersion = reader.u32("the client version");
    if (m_profile.clientVersion >= kLoginVersionTextVersion)
        login.versionText = reader.string("the version text");
    // The digest takes the place of the revision: with the revision feature, a profile at 1300
    // reads the version text and then the revision, one at 1334 the version text and then the
    // digest.
    if (m_profile.clientVersion >= kLoginDigestVersion)
        login.assetsDigest = reader.string("the assets digest");
    else if (m_profile.has(Zmb::GameContentRevision))
        login.contentRevision = reader.u16("the content revision");
    if (m_profile.has(Zmb::GameLoginPreviewByte))
        reader.zero("the byte before the block");
}

void GameLoginDecoder::readBlock(Reader& reader, DecodedLogin& login) const
{
    if (m_profile.has(Zmb::GameLoginPacketEncryption)) {
        reader.zero("the block's first byte");
        for (uint32_t& word : login.xteaKey)
            word = reader.u32("the XTEA key");
    }
    reader.zero("the byte before the credentials");
    readCredentials(reader, login);
    if (m_profile.has(Zmb::GameChallengeOnLogin)) {
        login.challengeTimestamp = reader.u32("the challenge timestamp");
        login.challengeRandom = reader.u8("the challenge byte");
    }
    readExtendedData(reader, login);

    // Every field must have been read by now, because whatever is left counts as padding.
    const std::string_view padding = reader.rest();
    login.paddingSize = padding.size();
    if (padding.find_first_not_of('\0') != std::string_view::npos)
        login.problems.push_back(fmt::format("{} bytes after the extended data are not all zero", padding.size()));
    // The client fills the block to the key's size, and a block that is
    // already longer it sends as it is.
    const size_t filled = std::max(reader.position(), static_cast<size_t>(m_blockSize));
    // With a block size of 128, fields that end at 90 call for 128 bytes, and fields that end at
    // 140 call for 140.
    if (login.blockSize != filled)
        login.problems.push_back(fmt::format("a block of {} bytes where {} were expected", login.blockSize, filled));
}

void GameLoginDecoder::readCredentials(Reader& reader, DecodedLogin& login) const
{
    // A session key stands in place of account and password, so these stay unset, as does the
    // authenticator token.
    if (m_profile.has(Zmb::GameSessionKey)) {
        login.sessionKey = reader.string("the session key");
        login.characterName = reader.string("the character name");
        return;
    }
    if (m_profile.has(Zmb::GameAccountNames))
        login.accountName = reader.string("the account name");
    else
        login.accountNumber = reader.u32("the account number");
    login.characterName = reader.string("the character name");
    login.password = reader.string("the password");
    if (m_profile.has(Zmb::GameAuthenticator))
        login.authenticatorToken = reader.string("the authenticator token");
}

void GameLoginDecoder::readExtendedData(Reader& reader, DecodedLogin& login) const
{
    login.extendedData = reader.string("the extended data");
    // With any other text the fields end here, and bytes that follow are judged as padding by
    // readBlock.
    if (login.extendedData != kDefaultBlockName)
        return;
    DefaultLoginBlock& block = login.defaultBlock.emplace();
    block.build = reader.u16("the build number");
    block.tierByte = reader.string("the tier byte's name");
    block.flag = reader.string("the client flag");
    block.signature = reader.u32("the signature");
    block.storeHighlights = reader.string("the store highlights' name");
}
