// The texts an item widget draws over its item and the colours of what is
// left, as tables.

#include <client/ui/itemwidgettexts.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ItemWidgetTexts, CountsShortenFromAThousand)
{
    const std::pair<int, std::string> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {9999, "9,999"}, {10000, "10K"}, {12999, "12K"}, {65535, "65K"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(ItemWidgetTexts::count(count), text) << count;
}

TEST(ItemWidgetTexts, DurationsInSecondsMinutesOrHours)
{
    const std::pair<uint32_t, std::string> cases[] = {
        {1, "1s"}, {59, "59s"}, {60, "1m00"}, {61, "1m01"}, {3599, "59m59"}, {3600, "1h00m"}, {7384, "2h03m"}, {360000, "100h00m"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ItemWidgetTexts::duration(seconds), text) << seconds;
}

TEST(ItemWidgetTexts, WhatIsLeftColoursTheText)
{
    struct Case
    {
        uint64_t left;
        uint64_t maximum;
        Color color;
    };
    const Color red = ItemWidgetTexts::kRunningOutColor;
    const Color yellow = ItemWidgetTexts::kHalfGoneColor;
    const Color white = ItemWidgetTexts::kPlentyColor;
    const Case cases[] = {
        {10, 100, red},
        {20, 100, red},
        {21, 100, yellow},
        {30, 100, yellow},
        {49, 100, yellow},
        {50, 100, white},
        // 20 % after the integer division.
        {25, 120, red},
        {0, 100, red},
        {5, 0, white},
        {0, 0, white},
        // More left than the largest seen counts as all of it.
        {300, 100, white},
        // A hundred times the count does not fit 32 bits.
        {4'000'000'000, 4'294'967'295, white},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.left) + " of " + std::to_string(row.maximum));
        EXPECT_EQ(ItemWidgetTexts::remaining(row.left, row.maximum), row.color);
    }
    EXPECT_EQ(red, Color(255, 64, 64, 255));
    EXPECT_EQ(yellow, Color(255, 245, 140, 255));
    EXPECT_EQ(ItemWidgetTexts::kCountColor, Color(191, 191, 191, 255));
}

} // namespace
