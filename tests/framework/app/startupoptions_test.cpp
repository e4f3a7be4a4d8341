/*
 * Tests how the command line becomes a list of strings, a line of text and the device the client
 * presents itself as. The list keeps the program path as its first entry, and the functions that
 * look for options or join them skip that entry.
 */
#include <framework/app/startupoptions.h>
#include <framework/platform/device.h>

#include <gtest/gtest.h>

using Arguments = std::vector<std::string>;

TEST(StartupOptions, CollectArgumentsKeepsTheProgramPathFirst)
{
    const char* argv[] = {"./zembra", "-mobile", "a b"};
    EXPECT_EQ(collectArguments(3, argv), (Arguments{"./zembra", "-mobile", "a b"}));
    // Even without arguments the list has a first entry, an empty one.
    EXPECT_EQ(collectArguments(0, nullptr), (Arguments{""}));
}

TEST(StartupOptions, EachArgumentAfterTheProgramIsPrecededByABlank)
{
    EXPECT_EQ(joinStartupOptions({"prog", "-mobile", "x"}), " -mobile x");
    EXPECT_EQ(joinStartupOptions({"prog", "a b"}), " a b");
    EXPECT_EQ(joinStartupOptions({"prog"}), "");
    EXPECT_EQ(joinStartupOptions({}), "");
    // Two blanks: one ends the label, the other is the one joinStartupOptions() puts before the
    // first option.
    EXPECT_EQ(startupOptionsLine(" -mobile x"), "Startup options:  -mobile x");
}

// The mobile identity is an Android phone; without it the client is the
// Linux desktop it runs on.
TEST(StartupOptions, OnlyAWholeMobileArgumentAsksForTheMobileIdentity)
{
    const Device phone{DeviceMobile, OsAndroid};
    const Device desktop{DeviceDesktop, OsLinux};
    const struct
    {
        Arguments arguments;
        bool mobile;
    } cases[] = {
        {{"prog", "-mobile"}, true}, {{"prog", "x", "-mobile", "y"}, true}, {{"prog"}, false}, {{"prog", "--no-mobile"}, false},
        {{"prog", "-mobilex"}, false}, {{"prog", "a -mobile"}, false}, {{"-mobile"}, false}, // the program path is not an option
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(joinStartupOptions(row.arguments));
        // The arguments must be compared one by one: "a -mobile" as a single argument joins to the
        // same text as two arguments, yet does not count.
        EXPECT_EQ(requestsMobileEmulation(row.arguments), row.mobile);
        EXPECT_EQ(startupDevice(row.arguments), row.mobile ? phone : desktop);
    }
}
