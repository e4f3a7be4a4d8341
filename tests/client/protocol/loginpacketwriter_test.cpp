// The login message as a server reads it: what each version refuses to
// send, how the account and the extended data are written, and the one RSA
// block.

#include "protocolgametest.h"

#include <client/protocol/loginpacketwriter.h>
#include <framework/net/dravelinsignature.h>
#include <framework/net/outputmessage.h>
#include <support/logcapture.h>
#include <support/thrownerror.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Decoding needs the key of ProtocolGameTest; the login goes nowhere.
class LoginPacketWriterTest : public ProtocolGameTest
{
protected:
    // Builds a login the writer accepts for the given profile, so that a test can change one value
    // and know that this value caused the result.
    static LoginValues valuesFor(const GameProfile& profile)
    {
        LoginValues values;
        values.os = 10;
        values.protocolVersion = profile.protocolVersion;
        values.clientVersion = profile.clientVersion;
        for (const Zmb::GameFeature feature : profile.features)
            values.features.set(feature);
        values.assetsDigest = "3b1f6a0c";
        values.contentRevision = 4711;
        values.credentials = credentialsFor(profile);
        // Four different words, so a key decoded in the wrong word order would not compare equal.
        values.xteaKey = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
        values.challengeTimestamp = kChallengeTimestamp;
        values.challengeRandom = kChallengeRandom;
        values.rsaKeySize = rsaKey().size();
        // Without RSA the writer refuses a password unless this is set. Deriving it from the
        // profile lets the older profiles log in by default, and the tests of the refusal clear it
        // themselves.
        values.unencryptedPasswordAllowed = !profile.has(Zmb::GameLoginPacketEncryption);
        return values;
    }

    // The writer and the message it returns both live until the end of the return expression, so
    // the buffer is still there while it is decoded.
    DecodedLogin decode(const GameProfile& profile, const LoginValues& values) const
    {
        LoginPacketWriter writer(values);
        return decoderFor(profile).decode(writer.write()->getBuffer());
    }
};

struct RefusedLoginCase
{
    const char* name;
    const char* profile;
    // Applied to values built anew for the row, so one row's change does not reach the next.
    std::function<void(LoginValues&)> change;
    // Compared as a whole with the error raised, so rewording a message in the writer means
    // changing it here too.
    const char* error;
};

TEST_F(LoginPacketWriterTest, refusesALoginThatMustNotGoOut)
{
    // The numeric rows sit at the edges: 4294967296 is 2^32, one more than 32 bits hold, and "42a"
    // starts like a number but has a letter left over. In the last row the password takes 120 of
    // the 222 bytes. The other 102 leave room for a password of 26 in a block of 128.
    const RefusedLoginCase rows[] = {
        {"a password without RSA, not allowed", "old", [](LoginValues& values) { values.unencryptedPasswordAllowed = false; },
            "refusing to send the password without RSA encryption (game feature 63 is off)"},
        {"an account name where a number is needed", "old", [](LoginValues& values) { values.credentials.accountName = "42a"; },
            "refusing to log in: this version names accounts by number, and the account name is none"},
        {"no account at all", "old", [](LoginValues& values) { values.credentials.accountName.clear(); },
            "refusing to log in: this version names accounts by number, and the account name is none"},
        {"an account beyond 32 bits", "old", [](LoginValues& values) { values.credentials.accountName = "4294967296"; },
            "refusing to log in: this version names accounts by number, and the account name is none"},
        {"a negative account", "old", [](LoginValues& values) { values.credentials.accountName = "-1"; },
            "refusing to log in: this version names accounts by number, and the account name is none"},
        {"no RSA key to encipher with", "1098", [](LoginValues& values) { values.rsaKeySize = 0; },
            "no RSA key is set to encipher the login"},
        // Enciphering only its last 128 bytes would send the XTEA key and the
        // account in the clear.
        {"a block longer than the key", "1098", [](LoginValues& values) { values.credentials.accountPassword.assign(120, 'p'); },
            "the login block of 222 bytes does not fit one RSA block of 128 bytes"},
    };
    for (const RefusedLoginCase& row : rows) {
        SCOPED_TRACE(row.name);
        const GameProfile& profile = GameProfiles::named(row.profile);
        LoginValues values = valuesFor(profile);
        row.change(values);
        // The writer is built outside the lambda, so the error compared below is one that write()
        // raises, not the constructor.
        LoginPacketWriter writer(values);
        EXPECT_EQ(::errorOf([&] { writer.write(); }), row.error);
    }
}

TEST_F(LoginPacketWriterTest, readsAnAccountNumberAsAStreamDoes)
{
    // Leading blanks are skipped and leading zeros do not mean octal: "0042" is 42, not 34. The
    // last row is 2^32 - 1, the largest number that is still accepted.
    const struct
    {
        const char* account;
        uint32_t number;
    } rows[] = {{"42", 42}, {" \t42", 42}, {"0042", 42}, {"4294967295", 4294967295U}};
    const GameProfile& profile = GameProfiles::named("old");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.account);
        LoginValues values = valuesFor(profile);
        values.credentials.accountName = row.account;
        const DecodedLogin login = decode(profile, values);
        EXPECT_EQ(login.problems, std::vector<std::string>{});
        EXPECT_EQ(login.accountNumber, row.number);
        // An account sent by number must not be sent by name as well.
        EXPECT_FALSE(login.accountName);
    }
}

TEST_F(LoginPacketWriterTest, sendsAPasswordWithoutRsaOnlyWhenAllowedAndWarnsOfIt)
{
    const GameProfile& old = GameProfiles::named("old");
    {
        // The capture starts before the login is written, because the warning is raised on the
        // way. Its scope ends with this block, so the next case begins with no lines.
        const LogCapture log;
        const DecodedLogin login = decode(old, valuesFor(old));
        EXPECT_EQ(login.problems, std::vector<std::string>{});
        EXPECT_EQ(login.password, "correct horse");
        EXPECT_EQ(log.lines(),
            std::vector<std::string>{
                "WARNING: Sending the password without RSA encryption (game feature 63 is off), as this login allows"});
    }
    {
        SCOPED_TRACE("a session key carries no password");
        // With a session key the password is not sent, so the login goes out even though an
        // unencrypted password is forbidden, and no warning is logged.
        const GameProfile withKey = old.with(Zmb::GameSessionKey);
        LoginValues values = valuesFor(withKey);
        values.unencryptedPasswordAllowed = false;
        const LogCapture log;
        const DecodedLogin login = decode(withKey, values);
        EXPECT_EQ(login.problems, std::vector<std::string>{});
        EXPECT_EQ(login.sessionKey, "session-7f3a");
        EXPECT_EQ(log.lines(), std::vector<std::string>{});
    }
}

TEST_F(LoginPacketWriterTest, fillsTheBlockToOneKeyAndEnciphersItWhole)
{
    const GameProfile& profile = GameProfiles::named("1098");
    const LoginValues values = valuesFor(profile);
    LoginPacketWriter writer(values);
    // Copied into a string because the message is gone after this statement, while the bytes are
    // searched further down. Numbers are little-endian: version 1098 is 0x044A and reads 4A 04,
    // revision 4711 is 0x1267 and reads 67 12. The header is 1 + 2 + 2 + 4 + 2 + 1 = 12 bytes.
    const std::string sent(writer.write()->getBuffer());
    const DecodedLogin login = decoderFor(profile).decode(sent);
    EXPECT_EQ(login.problems, std::vector<std::string>{});
    // The block is padded up to the key size, so its length is 128 however short the account data
    // is.
    EXPECT_EQ(login.blockSize, 128U);
    EXPECT_EQ(login.xteaKey, values.xteaKey);
    // The header goes in the clear: opcode, system, protocol and client
    // versions, the content revision, the zero before the block.
    EXPECT_EQ(sent.substr(0, 12), std::string("\x0A\x0A\x00\x4A\x04\x4A\x04\x00\x00\x67\x12\x00", 12));
    EXPECT_EQ(sent.find("correct horse"), std::string::npos);

    SCOPED_TRACE("a block that fills the key exactly");
    LoginValues full = values;
    // The password grows by exactly the padding of the first login, which uses up the free space.
    // One byte more would be refused as too long for the key.
    full.credentials.accountPassword.append(login.paddingSize, 'x');
    const DecodedLogin exact = decode(profile, full);
    EXPECT_EQ(exact.problems, std::vector<std::string>{});
    EXPECT_EQ(exact.blockSize, 128U);
    EXPECT_EQ(exact.paddingSize, 0U);
}

TEST_F(LoginPacketWriterTest, sendsALongBlockWithoutRsaAsItIs)
{
    const GameProfile& old = GameProfiles::named("old");
    LoginValues values = valuesFor(old);
    // With RSA a password of this length is refused, since the block would outgrow the key.
    // Without RSA there is no such limit, and no padding to a key size is needed.
    values.credentials.accountPassword.assign(200, 'p');
    // Takes up the warning about the unencrypted password, which this login raises too. That text
    // is checked in another test.
    const LogCapture log;
    const DecodedLogin login = decode(old, values);
    EXPECT_EQ(login.problems, std::vector<std::string>{});
    EXPECT_GT(login.blockSize, 128U);
    EXPECT_EQ(login.password, values.credentials.accountPassword);
}

// Whether extendedData is empty decides the form: a script's text goes out as one string, and an
// empty one makes the client write its own block.
TEST_F(LoginPacketWriterTest, writesTheScriptsExtendedDataAsOneStringOrElseTheDefaultBlock)
{
    const GameProfile& profile = GameProfiles::named("1281");
    LoginValues values = valuesFor(profile);
    values.extendedData = "5";
    // The writer is kept in a variable because it is asked afterwards which of the two forms it
    // wrote.
    LoginPacketWriter scripted(values);
    const DecodedLogin fromScript = decoderFor(profile).decode(scripted.write()->getBuffer());
    EXPECT_EQ(fromScript.problems, std::vector<std::string>{});
    EXPECT_EQ(fromScript.extendedData, "5");
    EXPECT_FALSE(fromScript.defaultBlock);
    EXPECT_FALSE(scripted.writesDefaultExtendedBlock());

    values.extendedData.clear();
    LoginPacketWriter builtIn(values);
    const DecodedLogin fromClient = decoderFor(profile).decode(builtIn.write()->getBuffer());
    EXPECT_EQ(fromClient.problems, std::vector<std::string>{});
    EXPECT_TRUE(builtIn.writesDefaultExtendedBlock());
    // A fatal check, because the block is dereferenced on the next line.
    ASSERT_TRUE(fromClient.defaultBlock);
    const DefaultLoginBlock& block = *fromClient.defaultBlock;
    EXPECT_EQ(fromClient.extendedData, "Vemtu");
    EXPECT_EQ(block.build, 100);
    EXPECT_EQ(block.tierByte, "VemtuTierByte");
    EXPECT_EQ(block.flag, "F");
    EXPECT_EQ(block.storeHighlights, "DravelinStoreHighlights");
    // Over this login's own values: the system, the protocol, the key and
    // the challenge.
    EXPECT_EQ(
        block.signature, dravelinSignature({}, {values.os, values.protocolVersion, values.xteaKey, kChallengeTimestamp, kChallengeRandom}));
}

} // namespace
