// The quest log and tracker, the kill, cyclopedia, imbuement and impact
// trackers, the party analyzer, the bestiary and every page of the
// character cyclopedia over arbitrary bytes, through the game protocol's
// dispatcher with a table of those families alone, the thing types of the
// tests' synthetic world and scripts that take every callback, so that each
// record is turned into its Lua form. Nothing may crash or read outside the
// buffer, and every buffer ends either read to its end or in the
// dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one that picks the version spoken instead of
// the profile's (0 keeps it, else its value less one, modulo the size of
// kVersions, is the entry), as client and protocol version; two whose bits,
// low byte first, switch features against the profile (bit 0: feature 42,
// 1: 44, 2: 76, 3: 92, 4: 107, 5: 109, 6: 118, 7: 126, 8: 130); then the
// buffer.
//
// Seeds: those messages written by the tests' server message writer (see
// cyclopediaseeds_test.cpp); they also join the dispatcher's corpus.

#include "fuzzgamesession.h"

#include <client/game/game.h>
#include <client/protocol/bestiarymessages.h>
#include <client/protocol/cyclopediamessages.h>
#include <client/protocol/opcodetable.h>
#include <client/protocol/questandtrackermessages.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <support/gameprofiles.h>
#include <support/syntheticgameworld.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The versions on either side of the layouts' changes.
constexpr std::array<uint16_t, 17> kVersions = {
    859, 860, 861, 1199, 1200, 1319, 1320, 1331, 1332, 1339, 1340, 1409, 1410, 1499, 1500, 1509, 1510};
constexpr std::array kSwitchedFeatures = {Zmb::GameLooktypeU16, Zmb::GameOutfitAddons, Zmb::GameExtraSkills, Zmb::GameExtraSessionFields,
    Zmb::GameCyclopediaTrackerKind, Zmb::GameAllExtraSkills, Zmb::GameWingsAurasEffectsShader, Zmb::GameSkillsWithCapacity,
    Zmb::GameDefenceStatsExtraWord};
constexpr size_t kHeaderSize = 4;

constexpr std::string_view kEveryCallback = R"lua(
setmetatable(g_game, {__index = function(_, key)
    if type(key) == 'string' and key:sub(1, 2) == 'on' then
        return function() end
    end
end})
)lua";

GameProfile cyclopediaProfileOf(const uint8_t* header)
{
    const uint32_t switches = header[2] | static_cast<uint32_t>(header[3]) << 8;
    return fuzzgame::withVersionOf(fuzzgame::profileOf(header[0], switches, kSwitchedFeatures), header[1], kVersions);
}

const OpcodeTable& cyclopediaTable()
{
    static const OpcodeTable table = [] {
        OpcodeTable families;
        QuestAndTrackerMessages::registerIn(families);
        BestiaryMessages::registerIn(families);
        CyclopediaMessages::registerIn(families);
        return families;
    }();
    return table;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    SyntheticGameWorld::loadThingTypes();
    g_lua.loadBuffer(kEveryCallback, "=fuzz_game_cyclopedia");
    g_lua.call(0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const ScopedGameProfile speaking(cyclopediaProfileOf(data));
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kHeaderSize), cyclopediaTable());
    // The party analyzer's kept message went with its protocol; its
    // cancelled event leaves the dispatcher here.
    g_dispatcher.poll();
    g_lua.collectGarbage();
    return 0;
}
