#include <framework/net/xtea.h>
#include <support/gameframecodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Published vectors write each 32-bit word big-endian; the game reads the
// words of a block little-endian, so the bytes of each word are turned
// around on the way in and out.
std::vector<uint8_t> fromBigEndianWords(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at + 2 <= hex.size(); at += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
    for (size_t word = 0; word + 4 <= bytes.size(); word += 4)
        std::reverse(bytes.begin() + static_cast<ptrdiff_t>(word), bytes.begin() + static_cast<ptrdiff_t>(word + 4));
    return bytes;
}

Xtea::Key keyOf(const std::string& hex)
{
    Xtea::Key key{};
    for (size_t word = 0; word < 4; ++word)
        key[word] = static_cast<uint32_t>(std::stoul(hex.substr(word * 8, 8), nullptr, 16));
    return key;
}

// Two published sets: the six XTEA vectors that circulate with the
// algorithm's reference code (keys 000102..0F and all zero, three of them
// ciphering to or from 41 41 ..), and the four of Bouncy Castle's XTEA test.
struct Vector
{
    const char* key;
    const char* plain;
    const char* cipher;
};
constexpr Vector kPublishedVectors[] = {
    {"000102030405060708090a0b0c0d0e0f", "4142434445464748", "497df3d072612cb5"},
    {"000102030405060708090a0b0c0d0e0f", "4141414141414141", "e78f2d13744341d8"},
    {"000102030405060708090a0b0c0d0e0f", "5a5b6e278948d77f", "4141414141414141"},
    {"00000000000000000000000000000000", "4142434445464748", "a0390589f8b8efa5"},
    {"00000000000000000000000000000000", "4141414141414141", "ed23375a821a8c2d"},
    {"00000000000000000000000000000000", "70e1225d6e4e7655", "4141414141414141"},
    {"00000000000000000000000000000000", "0000000000000000", "dee9d4d8f7131ed9"},
    {"00000000000000000000000000000000", "0102030405060708", "065c1b8975c6a816"},
    {"0123456712345678234567893456789a", "0000000000000000", "1ff9a0261ac64264"},
    {"0123456712345678234567893456789a", "0102030405060708", "8c67155b2ef91ead"},
};

TEST(Xtea, matchesThePublishedVectorsBothWays)
{
    for (const Vector& vector : kPublishedVectors) {
        SCOPED_TRACE(std::string(vector.key) + " " + vector.plain);
        const Xtea::Key key = keyOf(vector.key);
        std::vector<uint8_t> block = fromBigEndianWords(vector.plain);
        Xtea::encipher(block, key);
        EXPECT_EQ(block, fromBigEndianWords(vector.cipher));
        Xtea::decipher(block, key);
        EXPECT_EQ(block, fromBigEndianWords(vector.plain));
    }
}

TEST(Xtea, ciphersEveryWholeBlockAndLeavesARaggedEndAlone)
{
    const Xtea::Key key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
    std::string text = "twenty-one bytes long";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    Xtea::encipher(bytes, key);

    // The test peer's cipher was written apart from the client's.
    std::string expected = text.substr(0, 16);
    GameFrameCodec::encipher(expected, key);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), expected);
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.end()), text.substr(16));

    Xtea::decipher(bytes, key);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
}

}
