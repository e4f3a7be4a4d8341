/*
 * Pins the two text listener names to their bits, 1 and 2, and shows that a lookup respects letter
 * case.
 */
#include <framework/ui/text/eventlistenernames.h>

#include <map>

#include <gtest/gtest.h>

using ListenerNames = std::map<std::string_view, WidgetEvents>;

TEST(EventListenerNames, NameTheTwoTextListenerBits)
{
    const ListenerNames expected = {{"text-click", 1}, {"text-hover", 2}};
    EXPECT_EQ(ListenerNames(eventListenerNames.begin(), eventListenerNames.end()), expected);
    EXPECT_FALSE(eventListenerNames.contains("text-Click"));
}
