// Writes the seeds of the fuzz target fuzz_game_effects, and the effect and
// decoration messages' seeds of fuzz_game_dispatch, with the server message
// writer: run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameEffectSeeds.*') after the writer or the targets'
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>

#include <gtest/gtest.h>

#include <string>

namespace effectseedstest {
namespace {

// The effects target's switches: bit 0 feature 16, 1: 77, 2: 95, 3: 105,
// 4: 133, 5: client version 750.
constexpr uint8_t kWideIdsAndSources = 0x01 | 0x02 | 0x08 | 0x10;
constexpr uint8_t kMissileNotice = 0x04;
constexpr uint8_t kVersion750 = 0x20;
// The effects target's types: effects 1 to 7, missiles 1 and 2. The
// dispatcher target's world has one of each.
constexpr uint8_t kEffectTypes = 7;
constexpr uint8_t kMissileTypes = 2;
constexpr uint32_t kOwn = 0x10000001;
constexpr uint32_t kOtherPlayer = 0x10000002;
constexpr uint32_t kMonster = 0x40000001;
const Position kCentre{100, 100, 7};

using GameEffectSeeds = LuaFixture;

// Both forms of each effect message the profile speaks, with ids up to
// `id`.
std::string effects(ServerMessageWriter& server, uint16_t id)
{
    const GameProfile& profile = server.profile();
    if (profile.protocolVersion >= 1203) {
        server.effectList(kCentre).listedEffect(id).listedMissileFrom(1, -1, 2, 2).listedMissileTo(1, 3, 0).listedSound(1, 300);
        server.listedSecondarySound(0, 2, 301).listedOther(9, 9).listedEffect(252).effectListEnd();
    } else {
        server.magicEffect(kCentre, id).magicEffect({101, 100, 7}, 252);
    }
    if (profile.clientVersion >= 1320)
        server.removeMagicEffect(kCentre, id).removeMagicEffect(kCentre, 252);
    else
        server.animatedText(kCentre, 180, "-27");
    if (!profile.has(Zmb::GameMissileNotice))
        server.distanceMissile(kCentre, {103, 101, 7}, 1);
    return server.take();
}

std::string decorations(ServerMessageWriter& server)
{
    server.attachedEffect(kOwn, 1).attachedEffect(kOtherPlayer, 2).attachedEffect(kMonster, 1);
    server.creatureShader(kMonster, "wave").mapShader("night");
    server.attachPaperdoll(kMonster, {.id = 1, .slot = 3, .colour = 5, .head = 7}).attachPaperdoll(kOwn, {.id = 2});
    return server.detachPaperdoll(kMonster, 1, 0x0103).detachPaperdoll(kOwn, 0, 2).take();
}

TEST_F(GameEffectSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto writeEffects = [&](const std::string& name, uint8_t index, uint8_t switches, const std::string& bytes) {
        seedFile("game_effects", name) << static_cast<char>(index) << static_cast<char>(switches) << static_cast<char>(kEffectTypes)
                                       << static_cast<char>(kMissileTypes) << bytes;
    };
    const auto writeDispatch = [&](const std::string& name, uint8_t index, const std::string& bytes) {
        seedFile("game_dispatch", name) << static_cast<char>(index) << '\0' << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        ServerMessageWriter server(profile);
        writeEffects(name + "-effects", index, 0, effects(server, 7));
        writeEffects(name + "-decorations", index, 0, decorations(server));
        writeDispatch(name + "-effects", index, effects(server, 1));
        writeDispatch(name + "-decorations", index, decorations(server));

        const GameProfile wide = profile.with(Zmb::GameWideMagicEffectIds)
                                     .with(Zmb::GameWideMissileIds)
                                     .with(Zmb::GameWideEffectIds)
                                     .with(Zmb::GameEffectSource);
        ServerMessageWriter wideServer(wide);
        writeEffects(name + "-wide", index, kWideIdsAndSources, effects(wideServer, 7));
        // With feature 95 the 0x85 is a notice: its kind and, below 3, a word.
        const GameProfile notice = profile.with(Zmb::GameMissileNotice);
        ServerMessageWriter noticeServer(notice);
        writeEffects(name + "-notice", index, kMissileNotice, effects(noticeServer, 7) + noticeServer.u8(0x85).u8(1).u16(4).take());
    }
    GameProfile version750 = profiles[0];
    version750.clientVersion = 750;
    ServerMessageWriter old(version750);
    writeEffects("old-750", 0, kVersion750, old.magicEffect(kCentre, 5).magicEffect(kCentre, 251).take());
}

} // namespace
} // namespace effectseedstest
