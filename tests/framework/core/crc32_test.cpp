/*
 * Compares the hex text of a CRC-32 with known values, including results with leading zeros and
 * the one for no bytes at all.
 */
#include <framework/core/crc32.h>

#include <gtest/gtest.h>

namespace {

TEST(Crc32Hex, isLowerCaseHexadecimalWithoutLeadingZeros)
{
    const struct
    {
        const char* name;
        // A std::string rather than a C string, so the single zero byte counts as input.
        std::string bytes;
        const char* hex;
    } rows[] = {
        {"no bytes", "", "0"},
        {"abc", "abc", "352441c2"},
        {"the check string", "123456789", "cbf43926"},
        {"a zero byte", std::string(1, '\0'), "d202ef8d"},
        // The CRC is 0x001685f0: its leading zero digits are not written.
        {"leading zeros dropped", "x31", "1685f0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stdext::crc32Hex(row.bytes), row.hex);
    }
}

}
