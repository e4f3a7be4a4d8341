/*
 * Pins down how texts become numbers, mostly through tables run row by row. The readers differ in
 * strictness: stringToInt and stringToDouble take the whole text or return false, hexToDec and
 * stoi stop at the first foreign character and throw when no number can be had, and
 * stringToRoundedInt skips what it cannot use and reports no failure. The tables also fix what an
 * empty text means to each reader.
 */
#include <framework/core/cast.h>
#include <framework/core/exception.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

namespace {

struct IntCase
{
    const char* text;
    std::optional<int> value; // nullopt: the cast fails
};

// An empty text and a lone minus count as successful reads of 0. 4294967297 is 2^32 + 1, which a
// wrapping 32-bit read would turn into 1.
const IntCase kIntCases[] = {
    {"0", 0},
    {"42", 42},
    {"-17", -17},
    {"007", 7},
    {"", 0},
    {"-", 0},
    {"2147483647", 2147483647},
    {"-2147483648", std::numeric_limits<int>::min()},
    // Past the 32-bit range the cast fails instead of wrapping.
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"4294967297", std::nullopt},
    {"99999999999999999999999", std::nullopt},
    {"1-2", std::nullopt},
    {"--1", std::nullopt},
    {"+1", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"1.0", std::nullopt},
    {"0x10", std::nullopt},
    {"12px", std::nullopt},
};

TEST(StringToInt, readsWholeSignedDecimalTextsWithinRange)
{
    for (const IntCase& row : kIntCases) {
        SCOPED_TRACE(row.text);
        // A value no row expects, so a write made by a failed cast shows up.
        int value = 12345;
        const bool converted = stdext::stringToInt(row.text, value);
        EXPECT_EQ(converted, row.value.has_value());
        EXPECT_EQ(value, row.value.value_or(12345)) << "a failed cast leaves the output alone";
    }
}

struct DoubleCase
{
    const char* text;
    std::optional<double> value;
};

// A point needs a digit after it, and one before it unless a minus stands there: -.5 is read,
// while .5 and 5. fail.
const DoubleCase kDoubleCases[] = {
    {"0", 0.0},
    {"3.25", 3.25},
    {"-3.25", -3.25},
    {"-.5", -0.5},
    {"12", 12.0},
    {"", 0.0},
    {"-", 0.0},
    {"0.1", 0.1},
    {".5", std::nullopt},
    {"5.", std::nullopt},
    {"-5.", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1e3", std::nullopt},
    {"1-2", std::nullopt},
    {"+1", std::nullopt},
    {" 1", std::nullopt},
    {"inf", std::nullopt},
    {"nan", std::nullopt},
};

TEST(StringToDouble, readsWholeDecimalTextsWithoutExponent)
{
    for (const DoubleCase& row : kDoubleCases) {
        SCOPED_TRACE(row.text);
        double value = 99.5;
        const bool converted = stdext::stringToDouble(row.text, value);
        EXPECT_EQ(converted, row.value.has_value());
        EXPECT_EQ(value, row.value.value_or(99.5));
    }
}

TEST(StringToDouble, failsOnOverflowAndReadsUnderflowAsZero)
{
    // Too large for a double: a failure, not infinity.
    double value = 99.5;
    // A 1 with 400 zeros is 1e400, beyond the largest double of about 1.8e308.
    EXPECT_FALSE(stdext::stringToDouble("1" + std::string(400, '0'), value));
    EXPECT_FALSE(stdext::stringToDouble("-1" + std::string(400, '0') + ".5", value));
    EXPECT_EQ(value, 99.5);

    // 1e-401 is below the smallest subnormal, about 4.9e-324, yet the cast succeeds and stores 0.
    EXPECT_TRUE(stdext::stringToDouble("0." + std::string(400, '0') + "1", value));
    EXPECT_EQ(value, 0.0);
}

// Reading stops at the first character that is no hex digit, so 0x1f gives 0. The limit is on the
// value, not the length: twenty digits that amount to 1 pass.
TEST(HexToDec, readsLeadingHexDigits)
{
    const struct
    {
        const char* text;
        uint64_t value;
    } rows[] = {
        {"ff", 255},
        {"FF", 255},
        {"aB09", 0xab09},
        {"1g", 1},
        {"0x1f", 0},
        {"ffffffffffffffff", std::numeric_limits<uint64_t>::max()},
        {"00000000000000000001", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stdext::hexToDec(row.text), row.value);
    }
}

// 10000000000000000 has seventeen digits and equals 2^64, one past the maximum; it gets the same
// exception text as a missing digit.
TEST(HexToDec, throwsForTextsWithoutLeadingDigitOrBeyondSixtyFourBits)
{
    for (const char* text : {"", "g", " 1", "-1", "10000000000000000"}) {
        SCOPED_TRACE(text);
        try {
            stdext::hexToDec(text);
            ADD_FAILURE() << "no exception";
        } catch (const stdext::string_error& e) {
            EXPECT_STREQ(e.what(), "Invalid hexadecimal input");
        }
    }
}

// The first decimal alone decides: 2.49 gives 2, and -2.5 moves away from zero to -3. A minus
// counts before the first digit, as in em-4, but is skipped after one, so 1-2 reads as 12. Values
// out of range saturate at plus or minus the int64_t maximum.
TEST(StringToRoundedInt, roundsTheFirstDecimalAwayFromZeroAndSkipsUnits)
{
    const struct
    {
        const char* text;
        int64_t value;
    } rows[] = {
        {"12px", 12},
        {"2.5", 3},
        {"2.49", 2},
        {"1.06", 1},
        {"-2.5", -3},
        {"-3.5", -4},
        {"7.5", 8},
        {"12.5px", 13},
        {"auto", 0},
        {"", 0},
        {"1-2", 12},
        {"-", 0},
        {"em-4", -4},
        {".5", 1},
        {"1.2.9", 1},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
        {"-99999999999999999999999.9", -std::numeric_limits<int64_t>::max()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stdext::stringToRoundedInt(row.text), row.value);
    }
}

// Leading blanks and a plus sign are accepted here, unlike in stringToInt, and trailing text such
// as px is ignored. A sign must be followed directly by a digit, so + 1 is invalid.
TEST(Stoi, readsLikeTheStandardOneWithThisProgramsTexts)
{
    const struct
    {
        const char* text;
        int value;
    } rows[] = {
        {"42", 42},
        {"  -7", -7},
        {"+8", 8},
        {"\t12px", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"0012", 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stdext::stoi(row.text), row.value);
    }

    for (const char* text : {"", " ", "-", "x1", "+ 1"}) {
        SCOPED_TRACE(text);
        try {
            stdext::stoi(text);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "invalid stoi argument");
        }
    }
    for (const char* text : {"2147483648", "-2147483649", "123456789012345678901234567890"}) {
        SCOPED_TRACE(text);
        try {
            stdext::stoi(text);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "stoi argument out of range");
        }
    }
}

}
