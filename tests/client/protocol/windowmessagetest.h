#pragma once

// The server messages that open windows and report small states, as
// tables of rows through the dispatch harness: each row a profile, the
// message as the server message writer gives it, its size after the opcode
// (counted by hand, so that a layout the writer and the parser share
// wrongly still shows), and what the scripts hear. The callbacks show their
// items as {count=, id=} and their creatures by their outfit, so that a
// row says which item or look a window got; the local player's harmony and
// serene fields are recorded as "player.<field>(...)".

#include "servermessagetest.h"

#include <client/game/game.h>
#include <client/things/localplayer.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct WindowMessageCase
{
    std::string name;
    GameProfile profile;
    std::function<void(ServerMessageWriter&)> write;
    // The bytes after the opcode; none where only the profile's writer knows.
    std::optional<size_t> fields;
    std::vector<std::string> events;
    std::function<void()> setup = [] {};
    std::function<void()> check = [] {};
};

class WindowMessageTest : public ServerMessageTest
{
protected:
    // The game started for the profile, the callbacks that carry objects
    // showing them by what they are.
    DispatchHarness& speakWindows(const GameProfile& profile)
    {
        DispatchHarness& harness = speakInGame(profile);
        harness.watch(g_game.getLocalPlayer(), "player", {"onHarmonyChange", "onSereneChange"});
        run(R"lua(
            local function plain(value)
                if type(value) == 'userdata' then
                    local class = value:getClassName()
                    if class == 'Item' then return {id = value:getId(), count = value:getCountOrSubType()} end
                    if class == 'Creature' then return {outfit = value:getOutfit()} end
                    return value
                end
                if type(value) ~= 'table' then return value end
                local copy = {}
                for key, entry in pairs(value) do copy[key] = plain(entry) end
                return copy
            end
            function __showObjects(field)
                g_game[field] = function(...)
                    local count, args = select('#', ...), {...}
                    for i = 1, count do args[i] = plain(args[i]) end
                    __dispatch.record(field, unpack(args, 1, count))
                end
            end
        )lua");
        for (const char* field :
            {"onOpenNpcTrade", "onPlayerGoods", "onOwnTrade", "onCounterTrade", "onParseCharacterInspection", "onParseItemDetail",
                "onOpenOutfitWindow", "onKillTracker", "onUpdateImbuementTracker", "onParseCyclopediaCharacterInspection"})
            run(std::string("__showObjects('") + field + "')");
        return harness;
    }

    // The row's setup done, and what it raised forgotten; the row's message.
    static std::string prepareWindowRow(DispatchHarness& harness, const WindowMessageCase& row)
    {
        row.setup();
        harness.dispatch({});
        ServerMessageWriter server(row.profile);
        row.write(server);
        return server.take();
    }

    // Each row's message read to its end, the sentinel after it, with its
    // callbacks and no log.
    void expectRowsRead(const std::vector<WindowMessageCase>& rows)
    {
        for (const WindowMessageCase& row : rows) {
            SCOPED_TRACE(row.name);
            DispatchHarness& harness = speakWindows(row.profile);
            const std::string message = prepareWindowRow(harness, row);
            if (row.fields) {
                EXPECT_EQ(message.size(), 1 + *row.fields);
            }
            EXPECT_EQ(dispatchWhole(harness, message), row.events);
            row.check();
        }
    }

    // Each row's message one byte short: nothing raised, one handler log.
    void expectRowsCutShortRaiseNothing(const std::vector<WindowMessageCase>& rows)
    {
        for (const WindowMessageCase& row : rows) {
            SCOPED_TRACE(row.name);
            DispatchHarness& harness = speakWindows(row.profile);
            std::string message = prepareWindowRow(harness, row);
            ASSERT_GT(message.size(), 1U);
            message.pop_back();
            const DispatchOutcome outcome = harness.dispatch(message);
            EXPECT_EQ(outcome.events, std::vector<std::string>{});
            EXPECT_EQ(outcome.log.size(), 1U);
        }
    }
};
