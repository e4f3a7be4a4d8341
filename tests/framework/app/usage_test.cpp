/*
 * Tests the help text, built around the given program path, and which arguments ask for it.
 */
#include <framework/app/usage.h>

#include <gtest/gtest.h>

TEST(Usage, Text)
{
    EXPECT_EQ(usageText("./zembra"),
        "Usage: ./zembra [options]\n"
        "\n"
        "General options:\n"
        "  --help, -h, /?              Show this help message and exit\n");
    // The description starts in column 31.
    const std::string text = usageText("z");
    // The inner rfind() finds the line break before "Show", and one past it is the line's start.
    // 30 characters before the word put it in column 31.
    EXPECT_EQ(text.find("Show") - (text.rfind('\n', text.find("Show")) + 1), 30u);
}

TEST(Usage, HelpIsAskedByAnExactArgumentAnywhere)
{
    const struct
    {
        std::vector<std::string> arguments;
        bool help;
    } cases[] = {
        {{"prog", "--help"}, true},
        {{"prog", "-h"}, true},
        {{"prog", "-x", "y", "/?"}, true},
        {{"--help"}, true}, // the program path counts too
        {{"prog"}, false},
        {{"prog", "--HELP"}, false},
        {{"prog", "-help"}, false},
        {{"prog", "--help=1"}, false},
        {{}, false},
    };
    for (const auto& row : cases) {
        // The last row has no arguments, and back() on an empty vector is undefined.
        SCOPED_TRACE(row.arguments.empty() ? "" : row.arguments.back());
        EXPECT_EQ(isHelpRequested(row.arguments), row.help);
    }
}
