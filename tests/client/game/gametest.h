#pragma once

// What the session tests share: g_game with recorders for its protocols, the
// client's Lua API with the g_game callbacks written down in the order the
// scripts heard them, the application clock, which the test moves, with the
// logic thread's dispatcher drained by hand, and a file system of its own
// (the local player's making reads its typing icon; records go to its write
// directory).

#include <client/game/game.h>
#include <client/things/localplayer.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <support/luafixture.h>
#include <support/protocolrecorder.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gametest {

// A time far from 0, so that no timer starts at its origin.
constexpr int64_t kStartMillis = 1'000'000;
constexpr uint16_t kProtocolVersion = 1100;

// A state of an online session that a request meets, set on its protocol,
// and whether the player's actions send in it.
struct ActionState
{
    const char* name;
    std::function<void(ProtocolRecorder&)> set;
    bool acts;
};

// Online, and the three states in which the player cannot act: the
// protocol not connected, the player dead, and the session ended (its end
// lets the protocol go, and writes its disconnect down).
inline std::vector<ActionState> actionStates()
{
    return {
        {"online", [](ProtocolRecorder&) {}, true},
        {"not connected", [](ProtocolRecorder& protocol) { protocol.connected = false; }, false},
        {"dead", [](ProtocolRecorder&) { g_game.setDead(true); }, false},
        {"offline", [](ProtocolRecorder&) { g_game.processGameEnd(); }, false},
    };
}

class GameTest : public LuaFixture, public VfsFixture
{
protected:
    GameTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        g_clock.setCurrentMicros(kStartMillis * 1000);
        g_game.resetGameStates();
        g_game.setProtocolVersion(kProtocolVersion);
        run(R"(
            heard = {}
            -- A position as x,y,z, a list as {a b}, a creature by its name,
            -- an item as #id, anything else as tostring gives it.
            local function describe(value)
                if type(value) == 'table' then
                    if value.x then return value.x .. ',' .. value.y .. ',' .. value.z end
                    local words = {}
                    for i, each in ipairs(value) do words[i] = describe(each) end
                    return '{' .. table.concat(words, ' ') .. '}'
                elseif type(value) == 'userdata' then
                    return value.getName and value:getName() or '#' .. value:getId()
                end
                return tostring(value)
            end
            function noteHeard(...)
                local words = {}
                for i = 1, select('#', ...) do words[i] = describe(select(i, ...)) end
                heard[#heard + 1] = table.concat(words, ' ')
            end
            function hearGame(names)
                for _, name in ipairs(names) do g_game[name] = function(...) noteHeard(name, ...) end end
            end
            hearGame({'onGameStart', 'onEnterGame', 'onGameEnd', 'onConnectionFailing', 'onPingBack'})
            function LocalPlayer.onCreate(self) noteHeard('onCreate') end
        )");
    }

    void TearDown() override
    {
        g_game.processGameEnd();
        g_game.resetGameStates();
        g_game.setConnectionStabilityOptimisation(true);
        for (const Zmb::GameFeature feature : {Zmb::GamePing, Zmb::GameNewPing, Zmb::GameChangeMapAwareRange})
            g_game.disableFeature(feature);
        g_game.setProtocolVersion(0);
        // The posted events of the session run while the Lua state lives.
        g_dispatcher.poll();
        LuaFixture::TearDown();
    }

public:
    // The callbacks heard since the last call, each with its arguments
    // ("onPingBack 120", "onUse 65535,0,0 100 0 0"), then forgotten.
    static std::vector<std::string> heard()
    {
        run("local words = table.concat(heard, '\\n') heard = {} return words", 1);
        const std::string joined = g_lua.popString();
        std::vector<std::string> words;
        for (size_t start = 0; start < joined.size();) {
            const size_t end = std::min(joined.find('\n', start), joined.size());
            words.push_back(joined.substr(start, end - start));
            start = end + 1;
        }
        return words;
    }

    // These g_game callbacks are written down as well.
    static void hear(std::initializer_list<std::string_view> names)
    {
        std::string list;
        for (const std::string_view name : names)
            list += "'" + std::string(name) + "', ";
        run("hearGame({" + list + "})");
    }

    // Each Lua expression reads as its text.
    static void expectReadings(std::initializer_list<std::pair<std::string_view, std::string_view>> readings)
    {
        for (const auto& [expression, value] : readings)
            EXPECT_EQ(text(std::string(expression)), value) << expression;
    }

    // The clock moves on, one millisecond a poll, and the due events run.
    static void wait(int64_t millis)
    {
        for (int64_t step = 0; step < millis; ++step) {
            g_clock.setCurrentMicros(g_clock.micros() + 1000);
            g_dispatcher.poll();
        }
    }

    ProtocolRecorder& logIn()
    {
        g_game.loginWorld("account", "secret", "World", "world.test", 7171, "Knight", "token", "key", "");
        return protocols.last();
    }
    // Logged in, connected and online, with what that took forgotten.
    ProtocolRecorder& goOnline()
    {
        ProtocolRecorder& protocol = logIn();
        protocol.connected = true;
        g_game.processEnterGame();
        protocol.calls.clear();
        heard();
        return protocol;
    }

    ProtocolRecorderFactory protocols;
};

} // namespace gametest
