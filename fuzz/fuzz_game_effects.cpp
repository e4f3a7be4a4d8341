// The effect, missile, animated text and decoration messages over arbitrary
// bytes through the dispatcher: the tests' synthetic thing types with as
// many effect and missile types as the input asks for, a tiny map, three
// creatures (the local player 0x10000001, a player 0x10000002, a monster
// 0x40000001), one map view, attached effects 1 and 2 and paperdolls 1 and
// 2. Nothing may crash or read outside the buffer, and every buffer ends
// either read to its end or in the dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one whose bits switch features against it
// (bit 0: 16, 1: 77, 2: 95, 3: 105, 4: 133) and whose bit 5 makes the
// client version 750; the number of effect types; the number of missile
// types; then the buffer.
//
// Seeds: the messages of both forms, written by the tests' server message
// writer (see effectseeds_test.cpp); they also join the dispatcher's corpus.

#include "fuzzgamesession.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/view/mapview.h>
#include <client/protocol/protocolgame.h>
#include <client/things/attachedeffectmanager.h>
#include <client/things/localplayer.h>
#include <client/things/monster.h>
#include <client/things/paperdollmanager.h>
#include <client/things/player.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <support/syntheticgameworld.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr std::array kEffectFeatures = {
    Zmb::GameWideMagicEffectIds, Zmb::GameWideMissileIds, Zmb::GameMissileNotice, Zmb::GameWideEffectIds, Zmb::GameEffectSource};
constexpr uint8_t kOldEffectIdsBit = 1 << 5;
constexpr uint16_t kOldEffectIdsVersion = 750;
constexpr size_t kHeaderSize = 4;

GameProfile effectProfileOf(uint8_t selector, uint8_t switches)
{
    GameProfile profile = fuzzgame::profileOf(selector, switches, kEffectFeatures);
    if (switches & kOldEffectIdsBit)
        profile.clientVersion = kOldEffectIdsVersion;
    return profile;
}

// The types, and the registrations that hold on to them, made anew only
// when the input asks for other counts.
void loadTypes(uint8_t effects, uint8_t missiles)
{
    static std::optional<std::pair<uint8_t, uint8_t>> loaded;
    if (loaded == std::pair(effects, missiles))
        return;
    g_paperdolls.clear();
    g_attachedEffects.clear();
    SyntheticGameWorld::loadThingTypes(effects, missiles);
    for (uint16_t id = 1; id <= 2; ++id) {
        g_attachedEffects.registerByThing(id, "glow", 1, ThingCategoryEffect);
        g_paperdolls.registerPaperdoll(id, 1);
    }
    loaded = std::pair(effects, missiles);
}

template<class Kind>
void addCreature(const std::shared_ptr<Kind>& creature, uint32_t id)
{
    creature->setId(id);
    g_map.addCreature(creature);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start([] {
        g_paperdolls.clear();
        g_attachedEffects.clear();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    // Before the profile: the types' load clears the features.
    loadTypes(data[2], data[3]);
    const ScopedGameProfile speaking(effectProfileOf(data[0], data[1]));
    SyntheticGameWorld::buildMap();
    // Made once and kept: it stays registered with the map for its life.
    static MapView view;
    addCreature(std::make_shared<LocalPlayer>(), 0x10000001);
    addCreature(Player::create(), 0x10000002);
    addCreature(Monster::create(), 0x40000001);
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kHeaderSize));
    g_dispatcher.poll();
    // Each input starts from the tiny map again: nothing piles up.
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
