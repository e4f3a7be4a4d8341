/*
 * Runs a table of entry names through ZipArchive::normalizeEntryName and compares the outcome,
 * either the name with forward slashes or a refusal.
 */
#include <framework/resources/zipentryname.h>

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* label;
    std::string name;
    // No value means that the name must be refused.
    std::optional<std::string> normalized;
};

// The length limit lies between 1023 and 1024 bytes. Dots are refused only as a whole segment, so
// "..b" passes while ".." does not.
const NameCase kNameCases[] = {
    {"plain", "a.txt", "a.txt"},
    {"nested", "a/b/c.bin", "a/b/c.bin"},
    {"backslashes become slashes", "a\\b\\c", "a/b/c"},
    {"dots inside a segment", "a/..b/c..", "a/..b/c.."},
    {"longest name", std::string(1023, 'n'), std::string(1023, 'n')},
    {"empty", "", std::nullopt},
    {"too long", std::string(1024, 'n'), std::nullopt},
    {"absolute", "/etc/passwd", std::nullopt},
    {"absolute with backslash", "\\evil", std::nullopt},
    {"drive", "C:/evil", std::nullopt},
    {"colon anywhere", "a/b:c", std::nullopt},
    {"climbs", "../evil", std::nullopt},
    {"climbs in the middle", "a/../../evil", std::nullopt},
    {"climbs with backslashes", "a\\..\\..\\evil", std::nullopt},
    {"lone dot-dot", "..", std::nullopt},
    {"dot segment", "a/./b", std::nullopt},
    {"leading dot segment", "./a", std::nullopt},
    {"empty segment", "a//b", std::nullopt},
    {"trailing slash", "a/", std::nullopt},
    {"mixed separators make an empty segment", "a/\\b", std::nullopt},
    // A C string stops at the zero byte: "x/..\0y" would be written as "x/..".
    {"zero byte", std::string("x/..\0y", 6), std::nullopt},
};

TEST(ZipEntryName, NormalizesOrRefuses)
{
    for (const NameCase& row : kNameCases) {
        SCOPED_TRACE(row.label);
        // Compares optionals, so an empty string returned in place of a refusal would fail as
        // well.
        EXPECT_EQ(ZipArchive::normalizeEntryName(row.name), row.normalized);
    }
}

}
