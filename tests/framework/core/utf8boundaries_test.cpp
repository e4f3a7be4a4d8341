/*
 * Checks the functions that move a byte position through UTF-8 text to the start of its character,
 * the next one or the previous one. A byte outside any well-formed sequence counts as a character
 * of its own, so stepping still advances through broken text.
 */
#include <framework/core/utf8boundaries.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every position of the text taken to its character's start, and the steps
// forward and back from each.
struct BoundaryRow
{
    const char* name;
    std::string text;
    // The three lists hold one entry for each position from 0 to the text's size, so they are one
    // longer than the text. In "two and three bytes", position 3 lies inside the character at 2:
    // its floor is 2, its next 5 and its previous 0.
    std::vector<size_t> floors;
    std::vector<size_t> nexts;
    std::vector<size_t> previouses;
    bool valid;
};

TEST(Utf8BoundariesTest, positionsStepByWellFormedSequencesAndAnyOtherByteIsOne)
{
    const BoundaryRow rows[] = {
        {"ASCII", "ab", {0, 1, 2}, {1, 2, 2}, {0, 0, 1}, true},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", {0, 0, 2, 2, 2, 5}, {2, 2, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 2}, true},
        {"four bytes", "a\xF0\x9F\x98\x80", {0, 1, 1, 1, 1, 5}, {1, 5, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 1}, true},
        {"a stray continuation byte", "\xA9z", {0, 1, 2}, {1, 2, 2}, {0, 0, 1}, false},
        {"a truncated sequence", "\xE2\x82z", {0, 1, 2, 3}, {1, 2, 3, 3}, {0, 0, 1, 2}, false},
        {"an overlong form", "\xC0\xAF", {0, 1, 2}, {1, 2, 2}, {0, 0, 1}, false},
        {"an encoded surrogate", "\xED\xA0\x80", {0, 1, 2, 3}, {1, 2, 3, 3}, {0, 0, 1, 2}, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0, 1, 2, 3, 4}, {1, 2, 3, 4, 4}, {0, 0, 1, 2, 3}, false},
        {"continuation bytes after a whole character", "\xC3\xA9\xA9", {0, 0, 2, 3}, {2, 2, 3, 3}, {0, 0, 0, 2}, false},
    };
    for (const BoundaryRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<size_t> floors;
        std::vector<size_t> nexts;
        std::vector<size_t> previouses;
        // The end position is included: floor and next stay there, and previous gives the last
        // character's start.
        for (size_t pos = 0; pos <= row.text.size(); ++pos) {
            floors.push_back(stdext::utf8_floor_boundary(row.text, pos));
            nexts.push_back(stdext::utf8_next_boundary(row.text, pos));
            previouses.push_back(stdext::utf8_previous_boundary(row.text, pos));
        }
        EXPECT_EQ(floors, row.floors);
        EXPECT_EQ(nexts, row.nexts);
        EXPECT_EQ(previouses, row.previouses);
        EXPECT_EQ(stdext::utf8_is_valid(row.text), row.valid);
    }
    // A position past the end is brought back to the text's size, here from 7 to 2.
    EXPECT_EQ(stdext::utf8_floor_boundary("ab", 7), 2u);
}

}
