/*
 * Checks the UUID conversions in both directions against one sample value. Writing must give one
 * fixed form, while reading accepts several spellings, so the accepted rows are written back and
 * compared with that form.
 */
#include <framework/net/uuid.h>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(UuidText, isLowerCaseHexadecimalInFiveGroups)
{
    boost::uuids::uuid uuid;
    // Byte i becomes i * 0x11, from 0x00 through 0x11 to 0xff, so a byte out of place shows in the
    // text.
    for (uint8_t i = 0; i < 16; ++i)
        uuid.data[i] = static_cast<uint8_t>(i * 0x11);
    EXPECT_EQ(Uuid::toText(uuid), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Uuid::toText(boost::uuids::uuid{}), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Uuid::fromText("00112233-4455-6677-8899-aabbccddeeff"), uuid);
}

TEST(UuidText, readsLenientlyButNeedsSixteenBytesOfDigits)
{
    // The refused rows are an unclosed brace, 31 digits, 33 digits, a letter past f, and two
    // without a digit.
    const struct
    {
        const char* text;
        bool valid;
    } rows[] = {
        {"00112233445566778899aabbccddeeff", true},
        {"{00112233-4455-6677-8899-AABBCCDDEEFF}", true},
        {"--0011223344556677-8899aabbccddeeff--", true},
        {"{00112233-4455-6677-8899-aabbccddeeff", false},
        {"00112233-4455-6677-8899-aabbccddeef", false},
        {"00112233-4455-6677-8899-aabbccddeeff0", false},
        {"00112233-4455-6677-8899-aabbccddeefg", false},
        {"{}", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto uuid = Uuid::fromText(row.text);
        ASSERT_EQ(uuid.has_value(), row.valid);
        if (uuid) {
            EXPECT_EQ(Uuid::toText(*uuid), "00112233-4455-6677-8899-aabbccddeeff");
        }
    }
}

}
