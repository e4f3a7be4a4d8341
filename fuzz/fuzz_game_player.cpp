// The player's state, sheet and notice messages over arbitrary bytes, read
// into a local player of the session, with the thing types and the small
// map of the tests' synthetic world. Nothing may crash or read outside the
// buffer, and every buffer ends either read to its end or in the
// dispatcher's one handler.
//
// Input: one byte that picks the profile of the tests' table (its value
// modulo the table's size); one that picks the version spoken instead of
// the profile's (0 keeps it, else its value less one, modulo the size of
// kVersions, is the entry), as client and protocol version; four whose
// bits, low byte first, switch features against the profile (bit 0:
// feature 4, 1: 6, 2: 7, 3: 8, 4: 9, 5: 10, 6: 20, 7: 28, 8: 29, 9: 32,
// 10: 43, 11: 48, 12: 53, 13: 57, 14: 66, 15: 70, 16: 76, 17: 78, 18: 79,
// 19: 82, 20: 91, 21: 92, 22: 94, 23: 97, 24: 108, 25: 109, 26: 126, 27:
// 127); one for the player (bit 0: there is one, bit 1: it stands on the
// map and predicts a step north, bit 2: the session counts it dead); then
// the buffer.
//
// Seeds: the messages of each profile written by the tests' server message
// writer (see playerseeds_test.cpp); they also join the dispatcher's corpus.

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/protocolgame.h>
#include <client/things/localplayer.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <support/gameprofiles.h>
#include <support/syntheticgameworld.h>

#include "fuzzgamesession.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// The versions at which the layouts change.
constexpr std::array<uint16_t, 15> kVersions = {772, 860, 1000, 1097, 1200, 1220, 1229, 1230, 1281, 1291, 1331, 1332, 1405, 1499, 1500};
constexpr std::array kSwitchedFeatures = {Zmb::GameDeathPenalty, Zmb::GameWideFreeCapacity, Zmb::GameWideExperience, Zmb::GameTotalCapacity,
    Zmb::GameBaseValues, Zmb::GameRegenerationTime, Zmb::GameOfflineTrainingTime, Zmb::GameWideHealthAndMana, Zmb::GameWideSkillLevels,
    Zmb::GameAttackSequence, Zmb::GameStamina, Zmb::GameWidePlayerStates, Zmb::GameWideBaseSkillLevels, Zmb::GamePremiumExpiry,
    Zmb::GameExperienceRates, Zmb::GameDeathType, Zmb::GameExtraSkills, Zmb::GameWideLevel, Zmb::GameSoul, Zmb::GameBasicDataExtraByte,
    Zmb::GameWideSpellIds, Zmb::GameExtraSessionFields, Zmb::GameSkillsExtraByte, Zmb::GameWidePreyFields, Zmb::GamePlayerStatesExtraByte,
    Zmb::GameAllExtraSkills, Zmb::GameSkillsWithCapacity, Zmb::GameCombatValues};
constexpr size_t kSwitchBytes = 4;
constexpr size_t kPlayerByte = 2 + kSwitchBytes;
constexpr size_t kHeaderSize = kPlayerByte + 1;
constexpr uint8_t kHasPlayer = 1;
constexpr uint8_t kPreWalking = 2;
constexpr uint8_t kDead = 4;
constexpr int64_t kClockStepMicros = 1'000'000;

GameProfile playerProfileOf(const uint8_t* header)
{
    uint32_t switches = 0;
    for (size_t byte = 0; byte < kSwitchBytes; ++byte)
        switches |= static_cast<uint32_t>(header[2 + byte]) << (8 * byte);
    return fuzzgame::withVersionOf(fuzzgame::profileOf(header[0], switches, kSwitchedFeatures), header[1], kVersions);
}

LocalPlayerPtr makePlayer(uint8_t bits)
{
    if ((bits & kHasPlayer) == 0)
        return nullptr;
    const auto player = std::make_shared<LocalPlayer>();
    g_game.setLocalPlayer(player);
    if ((bits & kPreWalking) != 0) {
        g_map.addThing(player, SyntheticGameWorld::kCentre);
        player->preWalk(Zmb::North);
    }
    g_game.setDead((bits & kDead) != 0);
    return player;
}

void dropPlayer(const LocalPlayerPtr& player)
{
    if (player && player->getPosition().isValid())
        g_map.removeThing(player);
    g_game.setLocalPlayer(nullptr);
    g_game.setDead(false);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The player's disappearance from the map runs as a posted event, which
    // ends its step.
    g_dispatcher.init();
    fuzzgame::start();
    SyntheticGameWorld::loadThingTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const ScopedGameProfile speaking(playerProfileOf(data));
    SyntheticGameWorld::buildMap();
    const LocalPlayerPtr player = makePlayer(data[kPlayerByte]);
    fuzzgame::dispatch(fuzzgame::bodyOf(data, size, kHeaderSize));
    dropPlayer(player);
    // A second later, what the input scheduled (the end of a step's
    // animation) has run: nothing waits for a clock that nobody moves.
    g_clock.setCurrentMicros(g_clock.micros() + kClockStepMicros);
    g_dispatcher.poll();
    // Each input starts from the tiny map again: nothing piles up.
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
