// Writes the seeds of the fuzz target fuzz_game_map, and the map messages'
// seeds of fuzz_game_dispatch, with the server message writer: run it alone
// (--gtest_also_run_disabled_tests --gtest_filter='GameMapSeeds.*') after
// the writer or the targets' input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>
#include <support/syntheticgameworld.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The map target's aware range (1, 1, 1, 1): a window of 3 x 3.
constexpr uint8_t kTinyRange = 0x55;
constexpr int kTinyWindow = 9;
// The dispatcher target's map keeps the default range: 18 x 14.
constexpr int kDefaultWindow = 18 * 14;
constexpr int kSurfaceFloors = 8;
// The map target's readers.
constexpr uint8_t kDispatcher = 0;
constexpr uint8_t kItemReader = 1;
constexpr uint8_t kCreatureReader = 2;
constexpr uint8_t kOutfitReader = 3;

using GameMapSeeds = LuaFixture;

std::string surfaceDescription(ServerMessageWriter& server, int window)
{
    server.u8(0x64).position(100, 100, 7).item({.id = SyntheticGameWorld::kGround}).item({.id = SyntheticGameWorld::kPlainItem}).tileEnd();
    return server.emptyTiles(kSurfaceFloors * window - 1).take();
}

TEST_F(GameMapSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto writeMap = [&](const std::string& name, uint8_t index, uint8_t reader, const std::string& bytes) {
        seedFile("game_map", name) << static_cast<char>(index) << '\0' << static_cast<char>(kTinyRange) << static_cast<char>(reader)
                                   << bytes;
    };
    const auto writeDispatch = [&](const std::string& name, uint8_t index, const std::string& bytes) {
        seedFile("game_dispatch", name) << static_cast<char>(index) << '\0' << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const ScopedGameProfile speaking(profile);
        ServerMessageWriter server(profile);
        const std::string name(profile.name);

        writeMap(name + "-description", index, kDispatcher, surfaceDescription(server, kTinyWindow));
        writeDispatch(name + "-map-description", index, surfaceDescription(server, kDefaultWindow));
        server.u8(0x4B).position(100, 100, 7).u8(7).emptyTiles(kTinyWindow);
        // Slices and floor changes from the map's centre, (100, 100, 7).
        server.u8(0x65).emptyTiles(kSurfaceFloors * 3).u8(0x66).emptyTiles(kSurfaceFloors * 3).u8(0xBE).u8(0xBF);
        writeMap(name + "-moves", index, kDispatcher, server.take());
        writeMap(name + "-item", index, kItemReader, server.item({.id = SyntheticGameWorld::kPlainItem}).take());
    }
    // The old profile's forms: a new creature (ids, name, health, direction,
    // outfit, light, speed, skull, shield, unpassable) and an outfit.
    ServerMessageWriter old(profiles[0]);
    old.u16(0x61).u32(0).u32(0x40000001).string("rat").u8(100).u8(2).u8(1).u32(0).u8(3).u8(215).u16(220).u8(0).u8(0).u8(0);
    writeMap("old-creature", 0, kCreatureReader, old.take());
    writeMap("old-outfit", 0, kOutfitReader, old.u8(1).u32(0x01020304).take());
    // A range the map takes, then one wider than a map view reads, refused.
    writeMap("old-wide-range", 0, kDispatcher, old.mapAwareRange(3, 3).mapAwareRange(255, 255).take());
}

} // namespace
