/*
 * Builds the login message in one pass from plain values. The encryption rules are checked before
 * a message exists; then come the versions in the clear, and after them the block that RSA covers.
 * write() notes where that block begins and finishBlock() measures from there, so whatever must be
 * enciphered has to be written between the two. Features and the client version choose the fields,
 * and the order of the calls is the wire layout.
 */
#include "loginpacketwriter.h"

#include <framework/app/application.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/net/crypt.h>
#include <framework/net/outputmessage.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace {

constexpr uint8_t kLoginOpcode = 0x0A;

// The default extended block names the client, its build and what it
// supports, in the texts the servers look for.
constexpr std::string_view kClientName = "Vemtu";
constexpr std::string_view kTierByteSupport = "VemtuTierByte";
constexpr std::string_view kClientFlag = "F";
constexpr std::string_view kStoreHighlightsSupport = "DravelinStoreHighlights";

// The build's version text as one number: up to its first blank, without
// its dots, and a two-digit result taken as three ("1.0" is 100).
uint16_t buildNumber(std::string_view version)
{
    // Without a blank, find() returns npos and substr() keeps the whole text. "3.12 beta" gives
    // "3.12", then "312".
    std::string digits(version.substr(0, version.find(' ')));
    std::erase(digits, '.');
    // "2.1" has become "21" here and ends as 210, so that it compares properly with three-digit
    // builds.
    if (digits.size() == 2)
        digits += '0';
    // Stays 0 when the text starts with no digit or its number exceeds 65535, because from_chars
    // then leaves it untouched.
    uint16_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

}

OutputMessagePtr LoginPacketWriter::write()
{
    checkAllowed();
    m_message = OutputMessage::create();
    writeVersions();
    // What is written before this point stays readable on the wire; the size limit and the padding
    // count from here.
    m_blockStart = m_message->getMessageSize();
    writeKey();
    m_message->addU8(0);
    writeCredentials();
    if (has(Zmb::GameChallengeOnLogin)) {
        m_message->addU32(m_values.challengeTimestamp);
        m_message->addU8(m_values.challengeRandom);
    }
    writeExtendedData();
    finishBlock();
    // A member is not moved implicitly on return, so the move is spelled out.
    return std::move(m_message);
}

void LoginPacketWriter::checkAllowed() const
{
    // With encryption only the key matters. Without it, a session key login passes because
    // writeCredentials() then sends no password, and a password login needs the caller's leave.
    if (encrypts()) {
        if (m_values.rsaKeySize <= 0)
            throw stdext::exception("no RSA key is set to encipher the login");
        return;
    }
    if (has(Zmb::GameSessionKey))
        return;
    if (!m_values.unencryptedPasswordAllowed)
        throw stdext::exception("refusing to send the password without RSA encryption (game feature 63 is off)");
    g_logger.warning("Sending the password without RSA encryption (game feature 63 is off), as this login allows");
}

void LoginPacketWriter::writeVersions()
{
    m_message->addU8(kLoginOpcode);
    m_message->addU16(m_values.os);
    m_message->addU16(m_values.protocolVersion);
    if (has(Zmb::GameClientVersion))
        m_message->addU32(m_values.clientVersion);
    if (m_values.clientVersion >= kVersionTextVersion)
        m_message->addString(std::to_string(m_values.clientVersion));
    // The digest takes the revision's place: from this version on the revision is not sent, even
    // with its feature on.
    if (m_values.clientVersion >= kAssetsDigestVersion)
        m_message->addString(m_values.assetsDigest);
    else if (has(Zmb::GameContentRevision))
        m_message->addU16(m_values.contentRevision);
    if (has(Zmb::GameLoginPreviewByte))
        m_message->addU8(0);
}

void LoginPacketWriter::writeKey()
{
    if (!encrypts())
        return;
    // The block's first byte is zero, so that it stays below the modulus.
    m_message->addU8(0);
    for (const uint32_t word : m_values.xteaKey)
        m_message->addU32(word);
}

void LoginPacketWriter::writeCredentials()
{
    const SessionProtocol::Credentials& credentials = m_values.credentials;
    // The session key stands in for account, password and token, so none of those may follow it.
    if (has(Zmb::GameSessionKey)) {
        m_message->addString(credentials.sessionKey);
        m_message->addString(credentials.characterName);
        return;
    }
    if (has(Zmb::GameAccountNames))
        m_message->addString(credentials.accountName);
    else
        m_message->addU32(accountNumber());
    m_message->addString(credentials.characterName);
    m_message->addString(credentials.accountPassword);
    if (has(Zmb::GameAuthenticator))
        m_message->addString(credentials.authenticatorToken);
}

uint32_t LoginPacketWriter::accountNumber() const
{
    // As a stream would read it: leading blanks skipped, then digits to the end.
    const std::string& text = m_values.credentials.accountName;
    // The lambda takes unsigned char because isspace() is undefined for negative values, which a
    // plain char above 127 can be.
    const auto digits = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    uint32_t number = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks itself. "  123" gives 123; an empty name, "12a", "123 " and
    // 4294967296 are all refused below, by the error or by stopping short of the end.
    const auto [stop, error] = std::from_chars(text.data() + (digits - text.begin()), end, number);
    // NOTE: account 0 would log into whatever account the server keeps
    // there, so a name that is no number refuses the login instead.
    if (error != std::errc() || stop != end)
        throw stdext::exception("refusing to log in: this version names accounts by number, and the account name is none");
    return number;
}

void LoginPacketWriter::writeExtendedData()
{
    if (writesDefaultExtendedBlock())
        writeDefaultExtendedBlock();
    else
        m_message->addString(m_values.extendedData);
}

void LoginPacketWriter::writeDefaultExtendedBlock()
{
    m_message->addString(kClientName);
    m_message->addU16(buildNumber(Application::kVersion));
    m_message->addString(kTierByteSupport);
    m_message->addString(kClientFlag);
    const std::array<uint32_t, 4>& key = m_values.xteaKey;
    // Signs the same key words that writeKey() sends and the same challenge values that write()
    // echoes, so these must not change between the calls.
    m_message->addU32(g_crypt.generateDravelinSignature(
        m_values.os, m_values.protocolVersion, key[0], key[1], key[2], key[3], m_values.challengeTimestamp, m_values.challengeRandom));
    m_message->addString(kStoreHighlightsSupport);
}

void LoginPacketWriter::finishBlock()
{
    const auto blockSize = static_cast<int64_t>(m_message->getMessageSize() - m_blockStart);
    // With a 128-byte key, a block of 128 bytes still passes and one of 129 throws.
    if (encrypts() && blockSize > m_values.rsaKeySize)
        throw stdext::exception("the login block of {} bytes does not fit one RSA block of {} bytes", blockSize, m_values.rsaKeySize);
    // A 90-byte block under a 128-byte key gets 38 bytes. The padding comes before the encryption
    // because it is part of the enciphered block.
    m_message->addPaddingBytes(static_cast<int>(m_values.rsaKeySize - blockSize));
    if (encrypts())
        m_message->encryptRsa();
}
