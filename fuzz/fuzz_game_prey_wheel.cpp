// The prey, imbuing, weapon proficiency and destiny wheel messages over
// arbitrary bytes through the dispatcher, with both forms of 0x3D: the
// tests' synthetic thing types, a tiny map, a player 0x10000002 and a
// monster 0x40000001, and paperdolls 1 and 2 to put on and take off them.
// Nothing may crash or read outside the buffer, and every buffer ends
// either read to its end or in the dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one that picks the client version spoken
// instead of the profile's and one the protocol version (0 keeps it, else
// its value less one, modulo the size of kVersions, is the entry); one
// whose bits switch features against the profile (bit 0: 132, 1: 42, 2:
// 44, 3: 97); then the buffer.
//
// Seeds: the messages of each profile written by the tests' server message
// writer (see preywheelseeds_test.cpp); they also join the dispatcher's
// corpus.

#include "fuzzgamesession.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/things/monster.h>
#include <client/things/paperdollmanager.h>
#include <client/things/player.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The versions at which the layouts change: the imbuing window's form,
// the prey's tail, the reroll price's details.
constexpr std::array<uint16_t, 6> kPreyWheelVersions = {850, 859, 860, 1149, 1150, 1230};
constexpr std::array kPreyWheelFeatures = {Zmb::GameProficiencyPerks, Zmb::GameLooktypeU16, Zmb::GameOutfitAddons, Zmb::GameWidePreyFields};
constexpr size_t kPreyWheelHeaderSize = 4;

uint16_t versionOf(uint8_t selector, uint16_t own)
{
    return selector == 0 ? own : kPreyWheelVersions[(selector - 1u) % kPreyWheelVersions.size()];
}

GameProfile preyWheelProfileOf(const uint8_t* header)
{
    GameProfile profile = fuzzgame::profileOf(header[0], header[3], kPreyWheelFeatures);
    profile.clientVersion = versionOf(header[1], profile.clientVersion);
    profile.protocolVersion = versionOf(header[2], profile.protocolVersion);
    return profile;
}

template<class Kind>
void addDecoratedCreature(const std::shared_ptr<Kind>& creature, uint32_t id)
{
    creature->setId(id);
    g_map.addCreature(creature);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start([] { g_paperdolls.clear(); });
    SyntheticGameWorld::loadThingTypes();
    for (uint16_t id = 1; id <= 2; ++id)
        g_paperdolls.registerPaperdoll(id, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPreyWheelHeaderSize)
        return 0;
    const ScopedGameProfile speaking(preyWheelProfileOf(data));
    SyntheticGameWorld::buildMap();
    addDecoratedCreature(Player::create(), 0x10000002);
    addDecoratedCreature(Monster::create(), 0x40000001);
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kPreyWheelHeaderSize));
    g_dispatcher.poll();
    // Each input starts from the tiny map again: nothing piles up.
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
