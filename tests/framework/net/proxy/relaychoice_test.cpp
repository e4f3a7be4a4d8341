// A session's choice of relays at one check, over the ready relays and
// their scores in the order its walk meets them.

#include <framework/net/proxy/relaychoice.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Runs one table of relay lists through chooseRelays and compares the index it would join and the
// index it would close. An entry is written as ready, member, score, and a lower score is better.
// While ready members are fewer than the maximum, the best ready candidate joins and nothing
// closes. Once the set is full, a join comes paired with the close of the worst member, or neither
// happens.
TEST(RelayChoiceTest, JoinsOneAtATimeAndSwapsOnlyForMoreThanTheMargin)
{
    constexpr uint32_t kTop = std::numeric_limits<uint32_t>::max();
    struct Case
    {
        const char* name;
        size_t maxRelays;
        std::vector<RelayChoiceEntry> relays;
        std::optional<size_t> join;
        std::optional<size_t> close;
    };
    // A lead of 21 over the worst member's 50 swaps (29) and a lead of 19 does not (31). In the
    // row near the top, adding 20 to kTop - 5 in 32 bits would wrap to 14, which would seem better
    // than 50.
    const Case cases[] = {
        {"the best first", 2, {{true, false, 50}, {true, false, 30}, {true, false, 100}}, 1, {}},
        {"then the next", 2, {{true, false, 50}, {true, true, 30}, {true, false, 100}}, 0, {}},
        {"full: 100 is no better", 2, {{true, true, 50}, {true, true, 30}, {true, false, 100}}, {}, {}},
        {"25 replaces 50", 2, {{true, true, 50}, {true, true, 30}, {true, false, 100}, {true, false, 25}}, 3, 0},
        {"31 does not", 2, {{true, true, 50}, {true, true, 30}, {true, false, 100}, {true, false, 31}}, {}, {}},
        {"29 does", 2, {{true, true, 50}, {true, true, 30}, {true, false, 29}}, 2, 0},
        {"one relay is kept", 1, {{true, true, 50}, {true, false, 25}}, {}, {}},
        {"a relay that is not ready is never taken", 2, {{false, false, 1}, {true, false, 60}}, 1, {}},
        {"a member that is not ready counts for nothing", 1, {{false, true, 10}, {true, false, 60}}, 1, {}},
        {"equal scores: the first met", 2, {{true, false, 40}, {true, false, 40}}, 0, {}},
        // The first met is then both the best and the worst member.
        {"equal members are not swapped", 2, {{true, true, 70}, {true, true, 70}, {true, false, 10}}, {}, {}},
        {"of equal worst members the first met goes", 3, {{true, true, 70}, {true, true, 30}, {true, true, 70}, {true, false, 10}}, 3, 0},
        {"a candidate near the top does not wrap round", 2, {{true, true, 50}, {true, true, 30}, {true, false, kTop - 5}}, {}, {}},
        {"no candidate", 2, {{true, true, 50}}, {}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const RelayChoice choice = chooseRelays(row.relays, row.maxRelays);
        EXPECT_EQ(choice.join, row.join);
        EXPECT_EQ(choice.close, row.close);
    }
}

} // namespace
