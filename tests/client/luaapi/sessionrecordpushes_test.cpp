/*
 * Checks that the unjustified points reach Lua as one table with seven keys, zeros included.
 */
#include "recordtest.h"

#include <client/game/unjustifiedpoints.h>
#include <client/game/sessionrecordpushes.h>

namespace {

using SessionRecordTest = RecordTest;

TEST_F(SessionRecordTest, UnjustifiedPointsHaveEveryKeyEvenWhenZero)
{
    const Fields zero = {{"killsDay", "0"}, {"killsDayRemaining", "0"}, {"killsWeek", "0"}, {"killsWeekRemaining", "0"},
        {"killsMonth", "0"}, {"killsMonthRemaining", "0"}, {"skullTime", "0"}};
    EXPECT_EQ(shown(UnjustifiedPoints()), table(zero));
    // 255 is the largest value a byte holds; as a signed byte it would come out as -1.
    EXPECT_EQ(shown(UnjustifiedPoints{1, 2, 3, 4, 5, 6, 255}),
        table({{"killsDay", "1"}, {"killsDayRemaining", "2"}, {"killsWeek", "3"}, {"killsWeekRemaining", "4"}, {"killsMonth", "5"},
            {"killsMonthRemaining", "6"}, {"skullTime", "255"}}));
}

} // namespace
