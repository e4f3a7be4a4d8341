// The cyclopedia's character pages that the protocol hands to the scripts
// through the session.

#include "gametest.h"

#include <client/game/inspectiondata.h>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

using CyclopediaPagesTest = gametest::GameTest;

// Each record becomes a table with its fields in order, and the lists keep the order they came in.
TEST_F(CyclopediaPagesTest, DeathsAndKillsReachTheScriptsAsArraysInMessageOrder)
{
    hear({"onCyclopediaCharacterRecentDeaths", "onCyclopediaCharacterRecentKills"});
    // 4294967295 is the largest 32-bit unsigned value and must not turn into -1 on its way to Lua.
    // The empty text leaves just the space before the closing brace.
    g_game.processCyclopediaCharacterRecentDeaths({{1700000000, "Killed by a rat"}, {4294967295, ""}});
    // An empty list still calls the scripts, with an empty table, so a page without deaths is
    // reported too.
    g_game.processCyclopediaCharacterRecentDeaths({});
    g_game.processCyclopediaCharacterRecentKills({{1700000001, "Bob", 2}, {7, "Ann", 0}});
    EXPECT_THAT(heard(),
        ElementsAre("onCyclopediaCharacterRecentDeaths {{1700000000 Killed by a rat} {4294967295 }}",
            "onCyclopediaCharacterRecentDeaths {}", "onCyclopediaCharacterRecentKills {{1700000001 Bob 2} {7 Ann 0}}"));
}

// The inspection page reaches the scripts as the inspection message's
// record does.
TEST_F(CyclopediaPagesTest, TheInspectionReachesTheScriptsAsItsRecord)
{
    // The handler is written out here because it picks named fields from nested tables, which
    // shows the field names that scripts rely on.
    run(R"(
        function g_game.onParseCyclopediaCharacterInspection(record)
            noteHeard('onParseCyclopediaCharacterInspection', record.playerName, record.inspectionType, record.creatureId,
                #record.inventoryItems, record.inventoryItems[1].name, record.outfit.type, record.playerDescriptions[1].value)
        end
    )");
    // The creature id is left unset and is expected to arrive as 0.
    CharacterInspection inspection{.inspectionType = 3, .playerName = "Ann"};
    inspection.inventoryItems = {{.slot = 1, .name = "helmet"}};
    inspection.outfit.setLookType(136);
    inspection.playerDescriptions = {{"Level", "80"}};
    g_game.processCyclopediaCharacterInspection(inspection);
    EXPECT_THAT(heard(), ElementsAre("onParseCyclopediaCharacterInspection Ann 3 0 1 helmet 136 80"));
}

} // namespace
