#include <framework/core/regexmatch.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RegexMatch, takesEcmaScriptsGroupsAndRefusesPerlsOthers)
{
    const struct
    {
        const char* pattern;
        const char* text;
        size_t matches;
    } rows[] = {
        {"(?:ab)+", "abab", 1},
        {"a(?=b)", "ab", 1},
        {"a(?!b)", "ab", 0},
        {"a(?!b)", "ac", 1},
        // Perl's groups, ECMAScript's syntax errors.
        {"(a)(?1)", "aa", 0},
        {"a(?0)?", "aa", 0},
        {"(?R)?a", "a", 0},
        {"(?<n>a)", "a", 0},
        {"(?<=a)b", "ab", 0},
        {"(?i)a", "a", 0},
        {"(?>a)", "a", 0},
        {"(?#note)a", "a", 0},
        {"(?(1)a|b)", "b", 0},
        {"a(?", "a", 0},
        // "(?" as literal characters.
        {"\\(\\?1\\)", "(?1)", 1},
        {"[(?1)]", "?", 1},
        {"[\\](?1)]", "?", 1},
        {"\\Q(?1)\\E", "(?1)", 1},
        {"\\Q(?1)", "(?1)", 1},
        // Quoted text is no class: the group after it is still seen.
        {"\\Q[\\E(?0)]", "[", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(regexMatch(row.text, row.pattern).size(), row.matches);
    }
}

// Found by fuzzing: a recursive group worked for tens of seconds on this
// input without reading enough characters to reach the work limit.
TEST(RegexMatch, refusesARecursionThatEscapedTheWorkLimit)
{
    const std::string pattern = "((.+.$|))*..(?0),\xff" + std::string(6, '\\') + std::string(14, '\xff') + std::string(23, '\xa1') +
        std::string(89, '\xab') + "\xff\\\\.+a";
    const std::string tail = "b" + std::string(5, '\xff') + std::string(34, '\x9a') +
        "\xff"
        "5\xff\xff\xff";
    const std::string text = tail + std::string(71, '\xab') + "\xff\\\\.+a" + std::string(1, '\0') + tail;
    EXPECT_TRUE(regexMatch(text, pattern).empty());
}

TEST(RegexMatch, compilesPatternsUpToTheirSizeLimit)
{
    const LogCapture capture;
    const std::string longest(kRegexMaxPatternSize, 'a');
    EXPECT_EQ(regexMatch(longest, longest).size(), 1u);
    EXPECT_TRUE(regexMatch(longest + "a", longest + "a").empty());
    EXPECT_EQ(capture.text(), "WARNING: regexMatch: a pattern of 2049 bytes is longer than 2048; it is not compiled\n");
}

// The call's bounds, each reached alone: steps with time to spare, and
// time with steps to spare.
TEST(RegexMatch, endsTheCallAtItsStepOrTimeLimit)
{
    const std::string text(2000, 'a');
    ASSERT_EQ(regexMatch(text, "a*").at(0).at(0).size(), text.size());
    EXPECT_TRUE(regexMatchWithin(text, "a*", {.steps = 1000, .time = std::chrono::minutes(1)}).empty());

    // Found by fuzzing: each step of the inner repeat walks the counts of
    // the repeats before it, which reads and compares nothing; this search
    // took 25 s in an optimised build and minutes under the sanitizers.
    const RegexLimits shortTime{.steps = kRegexWorkLimit * 1000, .time = std::chrono::milliseconds(50)};
    EXPECT_TRUE(regexMatchWithin(std::string(8000, 'x'), "((.)*)?a/a", shortTime).empty());
}

}
