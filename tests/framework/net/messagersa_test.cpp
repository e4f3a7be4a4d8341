// The RSA block of the login message, with keys generated here.

#include "scopedclientversion.h"

#include <framework/core/exception.h>
#include <framework/net/crypt.h>
#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>
#include <framework/net/rsakey.h>

#include <support/testrsakey.h>
#include <support/thrownerror.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// g_crypt holds the program's one key: each test starts without one.
class MessageRsaTest : public testing::Test
{
protected:
    void SetUp() override { g_crypt.rsaClearKey(); }
    // Clearing again afterwards keeps a test's key from reaching other tests in the same program.
    void TearDown() override { g_crypt.rsaClearKey(); }

    // The key is generated on the first call and shared by the tests of this class, which spares
    // each of them a new generation. 1024 bits make blocks of 128 bytes.
    static const TestRsaKey& key()
    {
        static const TestRsaKey generated = generateTestRsaKey(1024);
        return generated;
    }
    static void setPublicKey() { g_crypt.rsaSetPublicKey(key().modulus, key().publicExponent); }
    // Has an effect only after setPublicKey(): without a public key the private exponent is not
    // taken.
    static void setPrivateKey() { g_crypt.rsaSetPrivateKey(key().prime1, key().prime2, key().privateExponent); }

    // A login-like block: a zero byte first keeps it below the modulus.
    static std::string plainBlock()
    {
        // The other bytes keep the low eight bits of i * 7, so i = 37 gives 259 - 256 = 3. The
        // varied pattern would show a shifted or partly deciphered block.
        std::string block(128, '\0');
        for (size_t i = 1; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7);
        return block;
    }

    ScopedClientVersion m_version{1404};
};

TEST_F(MessageRsaTest, BlockRoundTripsThroughTheKey)
{
    setPublicKey();
    setPrivateKey();
    OutputMessage output;
    output.addU8(0x0A);
    output.addBytes(plainBlock());
    // The last 128 bytes are enciphered in place: the leading 0x0A stays readable and the length
    // remains 129.
    output.encryptRsa();
    const std::string_view sent = output.getBuffer();
    ASSERT_EQ(sent.size(), 129U);
    EXPECT_EQ(sent[0], 0x0A);
    EXPECT_NE(sent.substr(1), plainBlock());

    InputMessage input;
    input.setBuffer(std::string(sent));
    // The read position must stand at the start of the block, one byte after the 0x0A, before
    // deciphering.
    input.setReadPos(input.getHeaderReserve() + 1);
    EXPECT_TRUE(input.decryptRsa(128));
    // One byte is read, not the whole block.
    EXPECT_EQ(input.getUnreadSize(), 127);
    EXPECT_EQ(std::string_view(input.getBuffer()).substr(1), plainBlock());
}

TEST_F(MessageRsaTest, BlocksBeforeAnyKeyRaise)
{
    // A full block is supplied, so the missing key is the one thing that can raise here.
    OutputMessage output;
    output.addBytes(plainBlock());
    EXPECT_EQ(errorOf([&] { output.encryptRsa(); }), "rsa key not set");
    InputMessage input;
    input.setBuffer(plainBlock());
    input.setReadPos(input.getHeaderReserve());
    EXPECT_EQ(errorOf([&] { input.decryptRsa(128); }), "rsa key not set");
    EXPECT_EQ(g_crypt.rsaGetSize(), 0);
}

TEST_F(MessageRsaTest, EncryptRaisesWithoutAWholeBlockAndChangesNothing)
{
    setPublicKey();
    OutputMessage output;
    output.addBytes(plainBlock().substr(0, 127));
    EXPECT_EQ(errorOf([&] { output.encryptRsa(); }), "insufficient bytes in buffer to encrypt");
    // The size check has to come before any byte is touched, so the message is still what was
    // written.
    EXPECT_EQ(output.getBuffer(), plainBlock().substr(0, 127));

    // Enough bytes, but the write position moved back below a whole block.
    output.addU8(0);
    output.setWritePos(output.getWritePos() - 1);
    EXPECT_EQ(errorOf([&] { output.encryptRsa(); }), "insufficient bytes in buffer to encrypt");

    // A block at or above the modulus cannot be enciphered without padding.
    output.reset();
    // 128 bytes of 0xFF are the largest 1024-bit number, so no modulus of that size lies above it.
    // The length is right, and the failure comes from the cipher itself.
    output.addBytes(std::string(128, '\xFF'));
    EXPECT_EQ(errorOf([&] { output.encryptRsa(); }), "rsa encryption failed");
}

TEST_F(MessageRsaTest, DecryptReportsFailureInsteadOfPretending)
{
    setPublicKey();
    OutputMessage output;
    output.addBytes(plainBlock());
    output.encryptRsa();
    const std::string sent(output.getBuffer());

    // The order of the rows matters: the private key set for the second row stays in g_crypt, so
    // the row without one has to run first.
    const struct
    {
        const char* name;
        bool withPrivateKey;
        int size;
    } rows[] = {
        {"no private key", false, 128},
        {"size other than the key's", true, 64},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.withPrivateKey)
            setPrivateKey();
        InputMessage input;
        input.setBuffer(sent);
        input.setReadPos(input.getHeaderReserve());
        // Unlike a key that was not set at all, which raises, these cases are reported through the
        // return value.
        EXPECT_FALSE(input.decryptRsa(row.size));
    }
}

TEST_F(MessageRsaTest, KeySizeFollowsTheModulusAndSettersKeepWhatDoesNotParse)
{
    setPublicKey();
    EXPECT_EQ(g_crypt.rsaGetSize(), 128);
    // A text without a number keeps the modulus.
    g_crypt.rsaSetPublicKey("not a number", "65537");
    EXPECT_EQ(g_crypt.rsaGetSize(), 128);
    EXPECT_TRUE(g_crypt.getRsaKey().isSet());

    // The private exponent is taken only once a public key is there.
    g_crypt.rsaClearKey();
    // Set in the wrong order on purpose: the private part comes while no public key is there and
    // is dropped.
    setPrivateKey();
    EXPECT_FALSE(g_crypt.getRsaKey().isSet());
    setPublicKey();
    // The block has the right size and a value of 5, far below the modulus, so deciphering can
    // fail only for want of the private exponent.
    std::vector<uint8_t> block(128, 0);
    block[127] = 5;
    EXPECT_FALSE(g_crypt.getRsaKey().decrypt(block));
}

TEST(RsaKey, DecipheringWithoutTheFactorsGivesTheSameBlock)
{
    // Both keys are built from one generated set, so their results can be compared byte for byte.
    const TestRsaKey generated = generateTestRsaKey(1024);
    RsaKey withFactors;
    withFactors.setPublicKey(generated.modulus, generated.publicExponent);
    withFactors.setPrivateKey(generated.prime1, generated.prime2, generated.privateExponent);
    RsaKey withoutFactors;
    withoutFactors.setPublicKey(generated.modulus, generated.publicExponent);
    withoutFactors.setPrivateKey("", "", generated.privateExponent);

    std::vector<uint8_t> plain(128);
    // Starting at 1 leaves the first byte zero, which keeps the number below the modulus.
    for (size_t i = 1; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(255 - i);
    std::vector<uint8_t> first = plain;
    ASSERT_TRUE(withFactors.encrypt(first));
    // Deciphering overwrites its argument, so the enciphered block is copied before the first key
    // opens it.
    std::vector<uint8_t> second = first;
    ASSERT_TRUE(withFactors.decrypt(first));
    ASSERT_TRUE(withoutFactors.decrypt(second));
    EXPECT_EQ(first, plain);
    EXPECT_EQ(second, plain);
    // A block of another size is refused.
    std::vector<uint8_t> shorter(127);
    EXPECT_FALSE(withFactors.encrypt(shorter));
}

}
