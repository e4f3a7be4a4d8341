/*
 * Runs Base64 both ways over one table of pairs, then gives the decoder malformed texts, for which
 * it must return an empty optional.
 */
#include <framework/core/base64.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Base64, codesTheRfcVectorsAndRefusesAnythingElse)
{
    const struct
    {
        // Bytes 00 ff fe split into the sextets 0, 15, 63 and 62, giving AP/+; the explicit length
        // keeps the leading zero.
        std::string bytes;
        const char* text;
    } vectors[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\x00\xff\xfe", 3), "AP/+"}};
    for (const auto& row : vectors) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Base64::encode(row.bytes), row.text);
        EXPECT_EQ(Base64::decode(row.text), row.bytes);
    }
    for (const char* bad : {"Zg", "Zg=", "Z===", "====", "Zm9v\n", " Zm9v", "Zm-v", "Zg==Zg=="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Base64::decode(bad).has_value());
    }
}

}
