// The forge, bosstiary, highscore, boss cooldown, reward and server error
// messages over arbitrary bytes, through the game protocol's dispatcher with
// a table of those families alone, and scripts that take every callback, so
// that each record is turned into its Lua form. Nothing may crash or read
// outside the buffer, and every buffer ends either read to its end or in the
// dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one that picks the version spoken instead of
// the profile's (0 keeps it, else its value less one, modulo the size of
// kVersions, is the entry), as client and protocol version; one whose bits
// switch features against the profile (bit 0: 93, 1: 97, 2: 119); then the
// buffer.
//
// Seeds: those messages written by the tests' server message writer (see
// rewardseeds_test.cpp); they also join the dispatcher's corpus.

#include "fuzzgamesession.h"

#include <client/game/game.h>
#include <client/protocol/bosstiarymessages.h>
#include <client/protocol/forgemessages.h>
#include <client/protocol/loginphasemessages.h>
#include <client/protocol/opcodetable.h>
#include <client/protocol/rewardmessages.h>
#include <framework/lua/luainterface.h>
#include <support/gameprofiles.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The versions on either side of the layouts' changes.
constexpr std::array<uint16_t, 8> kVersions = {1280, 1281, 1309, 1310, 1315, 1316, 1319, 1320};
constexpr std::array kSwitchedFeatures = {Zmb::GameForgeFusionGrades, Zmb::GameWidePreyFields, Zmb::GameForgeConvergence};
constexpr size_t kHeaderSize = 3;

// Every callback the messages raise is a script's, the two without "on"
// included.
constexpr std::string_view kEveryCallback = R"lua(
setmetatable(g_game, {__index = function(_, key)
    if type(key) == 'string' then
        return function() end
    end
end})
)lua";

GameProfile rewardsProfileOf(const uint8_t* header)
{
    return fuzzgame::withVersionOf(fuzzgame::profileOf(header[0], header[2], kSwitchedFeatures), header[1], kVersions);
}

const OpcodeTable& rewardsTable()
{
    static const OpcodeTable table = [] {
        OpcodeTable rewards;
        ForgeMessages::registerIn(rewards);
        BosstiaryMessages::registerIn(rewards);
        RewardMessages::registerIn(rewards);
        rewards.set(0xED, LoginPhaseMessages::parseServerError);
        return rewards;
    }();
    return table;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    g_lua.loadBuffer(kEveryCallback, "=fuzz_game_rewards");
    g_lua.call(0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const ScopedGameProfile speaking(rewardsProfileOf(data));
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kHeaderSize), rewardsTable());
    g_lua.collectGarbage();
    return 0;
}
