// Writes the seeds of the fuzz target fuzz_game_creature, and the creature
// messages' seeds of fuzz_game_dispatch, with the server message writer:
// run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameCreatureSeeds.*') after the writer or the targets'
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>
#include <support/syntheticcreatures.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The creature target's switches: bit 0 feature 41, 4: 54, 7: 14; and its
// attacked creature, the rat.
constexpr uint8_t kMarkedCreatures = 0x01 | 0x10 | 0x80;
// The third byte of the creature seeds, after the profile's index and the switches.
constexpr uint8_t kRatAttacked = 0;

using GameCreatureSeeds = LuaFixture;

using SyntheticCreatures::kRatId;
using SyntheticCreatures::kRatPosition;

// Moves of the rat: to its neighbour south by id, back by its place (the
// ground is stack position 0), two tiles east, then a floor up.
std::string moves(ServerMessageWriter& server)
{
    // The order matters: the second move names no creature, only the place and stack position 1
    // where the first move has just put the rat.
    server.creatureMove(kRatId, {101, 101, 7}).creatureMove({101, 101, 7}, 1, kRatPosition);
    return server.creatureMove(kRatId, {103, 100, 7}).creatureMove(kRatId, {103, 100, 6}).take();
}

// The richer creature messages, which are also written with the three marking features flipped.
std::string data(ServerMessageWriter& server)
{
    // The message is for the rat's id but describes a creature with another id, 0x40000009, with
    // an icon and a mark set so that the optional parts of a description have something to carry.
    server.creatureDescription(kRatId, {.id = 0x40000009, .name = "bat", .icons = {{1, 2, 3}}, .mark = 5});
    server.creatureVocation(kRatId, 3).creatureIconList(kRatId, {{4, 5, 6}, {7, 8, 9}}).creatureData(kRatId, 7);
    return server.creatureSpeed(kRatId, 250, 300).creatureSpeed(SyntheticCreatures::kWolfId, 0, 100).take();
}

// Small updates of the rat, one message after another in one string. Every builder here ends with
// take(), as one writer serves several seeds in turn.
std::string updates(ServerMessageWriter& server)
{
    server.detachEffect(kRatId, 1).creatureTyping(kRatId, 1).creatureHealth(kRatId, 50).creatureLight(kRatId, 3, 200);
    server.creatureOutfit(kRatId, {.lookType = 1, .head = 7, .mount = 2}).creatureSkull(kRatId, 2).creatureShield(kRatId, 3);
    server.creatureUnpassable(kRatId, 0).playerHelpers(kRatId, 4).creatureType(kRatId, 1);
    // Each kind from 0 to 3 comes once, with a value of its own.
    server.creaturesMark(kRatId, 2, 9).creaturesMark(kRatId, 3, 4).creaturesMark(kRatId, 1, 5).creaturesMark(kRatId, 0, 0);
    // Only versions below 1281 get these two: a profile at 1098 has them in its seed, one at 1281
    // does not.
    if (server.profile().clientVersion < 1281)
        server.creatureMark(kRatId, 6).trappers({kRatId, SyntheticCreatures::kWolfId});
    return server.take();
}

// The DISABLED_ prefix keeps gtest from running this with the other tests, so the seed files are
// rewritten only on request.
TEST_F(GameCreatureSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto writeCreature = [&](const std::string& name, uint8_t index, uint8_t switches, const std::string& bytes) {
        seedFile("game_creature", name) << static_cast<char>(index) << static_cast<char>(switches) << static_cast<char>(kRatAttacked)
                                        << bytes;
    };
    // This header is two bytes, the index and a zero. The zero has to be a char: as a string
    // literal it would end at once and write nothing.
    const auto writeDispatch = [&](const std::string& name, uint8_t index, const std::string& bytes) {
        seedFile("game_dispatch", name) << static_cast<char>(index) << '\0' << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // The index is also the seed's first byte. Being a uint8_t, it would wrap and never end the
    // loop if there were more than 255 profiles.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        {
            // The inner block ends this scope before the flipped profile is spoken below, so the
            // two never overlap.
            const ScopedGameProfile speaking(profile);
            ServerMessageWriter server(profile);
            writeCreature(name + "-moves", index, 0, moves(server));
            writeCreature(name + "-updates", index, 0, updates(server));
            // Kept in a variable because the same bytes go to both targets under different
            // headers.
            const std::string creatureData = data(server);
            writeCreature(name + "-data", index, 0, creatureData);
            writeDispatch(name + "-creature-data", index, creatureData);
            writeDispatch(name + "-creature-updates", index, updates(server));
        }
        // Each feature is turned to the opposite of what the profile has, so one that has
        // GameThingMarks loses it here. The three bits of kMarkedCreatures go into the header to
        // say so, and both must change together.
        const GameProfile marked = profile.with(Zmb::GameThingMarks, !profile.has(Zmb::GameThingMarks))
                                       .with(Zmb::GameCreatureIcons, !profile.has(Zmb::GameCreatureIcons))
                                       .with(Zmb::GameCreatureEmblems, !profile.has(Zmb::GameCreatureEmblems));
        const ScopedGameProfile speaking(marked);
        ServerMessageWriter server(marked);
        writeCreature(name + "-marked-data", index, kMarkedCreatures, data(server));
    }
}

} // namespace
