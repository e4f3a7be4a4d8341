// The creature messages over arbitrary bytes, through the game protocol's
// dispatcher, on the tiny map of the tests' synthetic world with its
// creatures (SyntheticCreatures: a rat, a wolf, a guide and a knight around
// the local player) and effect types up to the mark effects. Nothing may
// crash or read outside the buffer, and every buffer ends read to its end
// or in the dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one whose bits switch features against it
// (bit 0: 41, 1: 42, 2: 12, 3: 44, 4: 54, 5: 128, 6: 103, 7: 14); one whose
// low three bits pick the attacked creature (0 the rat, 1 the wolf, 2 the
// guide, 3 the knight, else none) and whose bit 3 makes the scripts hide
// the frames; then the buffer.
//
// Seeds: creature messages of every profile written by the tests' server
// message writer (see creatureseeds_test.cpp); they also join the
// dispatcher's corpus.

#include "fuzzgamesession.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/protocolgame.h>
#include <client/things/localplayer.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <support/syntheticcreatures.h>
#include <support/syntheticgameworld.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

constexpr std::array kCreatureFeatures = {Zmb::GameThingMarks, Zmb::GameLooktypeU16, Zmb::GameMounts, Zmb::GameOutfitAddons,
    Zmb::GameCreatureIcons, Zmb::GamePaperdolls, Zmb::GameCreatureAttachedEffects, Zmb::GameCreatureEmblems};
constexpr size_t kHeaderSize = 3;
constexpr uint8_t kHiddenFrames = 0x08;

CreaturePtr attackedOf(const SyntheticCreatures::Creatures& creatures, uint8_t bits)
{
    switch (bits & 7) {
    case 0: return creatures.rat;
    case 1: return creatures.wolf;
    case 2: return creatures.guide;
    case 3: return creatures.knight;
    default: return nullptr;
    }
}

void setFramesHidden(bool hidden)
{
    const char* script = hidden ? "g_game.shouldShowCombatFrames = function() return false end "
                                  "g_game.shouldShowPvpFrames = function() return false end"
                                : "g_game.shouldShowCombatFrames = nil g_game.shouldShowPvpFrames = nil";
    g_lua.loadBuffer(script, "=frames");
    g_lua.call(0, 0);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start([] { g_game.setLocalPlayer(nullptr); });
    SyntheticGameWorld::loadThingTypes(SyntheticCreatures::kEffectTypes);
    g_game.setLocalPlayer(std::make_shared<LocalPlayer>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const ScopedGameProfile speaking(fuzzgame::profileOf(data[0], data[1], kCreatureFeatures));
    SyntheticGameWorld::buildMap();
    const auto player = std::static_pointer_cast<LocalPlayer>(g_game.getLocalPlayer());
    const SyntheticCreatures::Creatures creatures = SyntheticCreatures::place(player);
    g_game.setAttackingCreature(attackedOf(creatures, data[2]));
    setFramesHidden((data[2] & kHiddenFrames) != 0);
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kHeaderSize));
    SyntheticCreatures::stop(creatures);
    g_dispatcher.poll();
    // Each input starts from the tiny map again: nothing piles up.
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
