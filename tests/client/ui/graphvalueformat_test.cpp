// The text of a graph's sample in its labels and hover boxes.

#include <client/ui/graphvalueformat.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(GraphValueFormatTest, ThousandsAndMillionsTakeTheirUnitWithOneDecimalUnlessWhole)
{
    const struct Case
    {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1K"},
        {1500, "1.5K"},
        {2000, "2K"},
        {-1500, "-1.5K"},
        {2'500'000, "2.5KK"},
        {3'000'000, "3KK"},
        // From a hundred millions on, cut to the whole number.
        {123'456'789, "123KK"},
        {-123'456'789, "-123KK"},
        // Its magnitude is no int32.
        {INT_MIN, "-2147KK"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(formatGraphValue(row.value), row.text);
    }
}

} // namespace
