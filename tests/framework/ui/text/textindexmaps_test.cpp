/*
 * Checks the index maps built in both directions between a source text and the text shown for it,
 * one table row for each kind of difference.
 */
#include <framework/ui/text/textindexmaps.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextIndexMapsTest, breaksAndHyphensTheWrapperPutInAndSpacesItDroppedAreWalkedOver)
{
    struct Row
    {
        const char* name;
        const char* source;
        const char* shown;
        std::vector<int> sourceToShown;
        std::vector<int> shownToSource;
    };
    // Each map has one entry per character plus one for the end. With a break put into "abcd",
    // source 2 (the c) goes to shown 3, while the break at shown 2 and the c at shown 3 both lead
    // back to source 2.
    const Row rows[] = {
        {"empty", "", "", {0}, {0}},
        {"the same text", "ab", "ab", {0, 1, 2}, {0, 1, 2}},
        {"a mask", "ab", "**", {0, 1, 2}, {0, 1, 2}},
        {"a break put in", "abcd", "ab\ncd", {0, 1, 3, 4, 5}, {0, 1, 2, 2, 3, 4}},
        {"a hyphen put in", "abcd", "ab-\ncd", {0, 1, 4, 5, 6}, {0, 1, 2, 2, 2, 3, 4}},
        {"a space dropped at a break", "ab cd", "ab\ncd", {0, 1, 3, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {"a trailing space dropped", "ab ", "ab", {0, 1, 2, 2}, {0, 1, 3}},
        {"a longer shown text", "a", "abc", {0, 3}, {0, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> sourceToShown;
        std::vector<int> shownToSource;
        buildTextIndexMaps(row.source, row.shown, sourceToShown, shownToSource);
        EXPECT_EQ(sourceToShown, row.sourceToShown);
        EXPECT_EQ(shownToSource, row.shownToSource);
    }
}

}
