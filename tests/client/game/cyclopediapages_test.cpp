// The cyclopedia's character pages that the protocol hands to the scripts
// through the session.

#include "gametest.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

using CyclopediaPagesTest = gametest::GameTest;

TEST_F(CyclopediaPagesTest, DeathsAndKillsReachTheScriptsAsArraysInMessageOrder)
{
    hear({"onCyclopediaCharacterRecentDeaths", "onCyclopediaCharacterRecentKills"});
    g_game.processCyclopediaCharacterRecentDeaths({{1700000000, "Killed by a rat"}, {4294967295, ""}});
    g_game.processCyclopediaCharacterRecentDeaths({});
    g_game.processCyclopediaCharacterRecentKills({{1700000001, "Bob", 2}, {7, "Ann", 0}});
    EXPECT_THAT(heard(), ElementsAre("onCyclopediaCharacterRecentDeaths {{1700000000 Killed by a rat} {4294967295 }}",
                             "onCyclopediaCharacterRecentDeaths {}", "onCyclopediaCharacterRecentKills {{1700000001 Bob 2} {7 Ann 0}}"));
}

} // namespace
