// Writes the seeds of the fuzz target fuzz_game_player, and the player
// messages' seeds of fuzz_game_dispatch, with the server message writer:
// run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GamePlayerSeeds.*') after the writer or the targets'
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>

namespace {

// The player target's header: profile, version (0: the profile's), four
// bytes of feature switches, the player.
constexpr uint8_t kOwnVersion = 0;
// The version list's 1332 and 1500 (entries 11 and 14, plus one).
constexpr uint8_t kVersion1332 = 12;
constexpr uint8_t kVersion1500 = 15;
// Bits 4 (feature 9), 7 (28), 14 (66), 16 (76), 25 (109), 26 (126) and
// 27 (127).
constexpr uint32_t kSheetFeatures = 1u << 4 | 1u << 7 | 1u << 14 | 1u << 16 | 1u << 25 | 1u << 26 | 1u << 27;
// The same seven features as the bits of kSheetFeatures, in the same order. The bits tell the fuzz
// target what to switch on, this list shapes what the writer writes; change one without the other
// and a seed is read in another layout than it was written in.
constexpr Zmb::GameFeature kSheetFeatureList[] = {Zmb::GameBaseValues, Zmb::GameWideHealthAndMana, Zmb::GameExperienceRates,
    Zmb::GameExtraSkills, Zmb::GameAllExtraSkills, Zmb::GameSkillsWithCapacity, Zmb::GameCombatValues};
// Bits 0 (feature 4), 9 (32) and 15 (70).
constexpr uint32_t kStateFeatures = 1u << 0 | 1u << 9 | 1u << 15;
constexpr uint8_t kPlayerOnMap = 1 | 2;
constexpr uint8_t kDeadPlayer = 1 | 4;

// Builds the seven bytes that stand before the messages. The switches go out low byte first:
// kStateFeatures is 0x8201 and becomes 01 82 00 00.
std::string playerHeader(uint8_t index, uint8_t version, uint32_t switches, uint8_t player)
{
    std::string header{static_cast<char>(index), static_cast<char>(version)};
    for (int byte = 0; byte < 4; ++byte)
        header += static_cast<char>(switches >> (8 * byte) & 0xFF);
    return header + static_cast<char>(player);
}

std::string stateMessages(ServerMessageWriter& server)
{
    server.death(0, 50).supplyStashAvailability(true).passiveData(0, 1, 2, true).passiveData(1).takeScreenshot(1).blessings(3, 1);
    server.playerStates(0x21).cancelAttack(0).cancelWalk(2).cancelWalk(8).walkWait(300).openPvpSituations(2);
    // Type 31 carries a four-byte amount and type 0 an eight-byte one, so the pair covers both
    // widths.
    server.resourceBalance(31, 70000).resourceBalance(0, 5).storeCoins(true, 10, 5);
    return server.take();
}

std::string noticeMessages(ServerMessageWriter& server)
{
    server.weaponProficiencyExperience(3031, 10, true).inspectionState(1, 2).closeNpcTrade().closeTrade().closeForgeWindows();
    server.spellCooldown(12, 1000).spellGroupCooldown(1, 2000).multiUseCooldown(1000).ruleViolationChannel(3);
    server.ruleViolationRemove("Eve").ruleViolationCancel("Eve").openOwnPrivateChannel(9, "Party").closeChannel(9).supplyTracker(3031);
    server.tutorialHint(2).dailyRewardCollectionState(1).storeError(1, "No.").preyFreeRerolls(0, 2).preyTimeLeft(1, 60);
    server.preyRerollPrice(500, 1, 2).storeOfferDescription(7, "Offer.").closeImbuementWindow().worldTime(12, 30);
    return server.take();
}

// The inputs are the writer's defaults; what differs between the seeds is the layout, which
// follows from the profile the writer was made with.
std::string sheetMessages(ServerMessageWriter& server)
{
    return server.playerBasicData({}).playerStats({}).playerSkills({}).take();
}

using GamePlayerSeeds = LuaFixture;

// The DISABLED_ prefix keeps an ordinary test run from writing files.
TEST_F(GamePlayerSeeds, DISABLED_writeTheFuzzSeeds)
{
    // The bytes hold zeros, and streaming a std::string writes its whole size, so they are not cut
    // at the first one.
    const auto writeTo = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
        seedFile(folder, name) << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // The index doubles as the header's profile byte. As a uint8_t it wraps at 256, so the loop
    // ends only while the table has fewer than 256 profiles.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        ServerMessageWriter server(profile);
        // Built from a list of characters, so the trailing zero counts; a string literal would end
        // before it.
        const std::string dispatchHeader{static_cast<char>(index), '\0'};

        // The two calls may run in either order. Each takes its own bytes and leaves the writer
        // empty, so the state messages still stand first in the result.
        const std::string state = stateMessages(server) + noticeMessages(server);
        writeTo("game_player", name + "-state", playerHeader(index, kOwnVersion, 0, kPlayerOnMap) + state);
        writeTo("game_player", name + "-dead", playerHeader(index, kOwnVersion, 0, kDeadPlayer) + state);
        writeTo("game_player", name + "-sheet", playerHeader(index, kOwnVersion, 0, kPlayerOnMap) + sheetMessages(server));
        writeTo("game_dispatch", name + "-player", dispatchHeader + state + sheetMessages(server));

        // A copy, so the profile in the shared table keeps its own features for the seeds of the
        // other targets.
        GameProfile featured = profile;
        for (const Zmb::GameFeature feature : kSheetFeatureList)
            featured = featured.with(feature);
        ServerMessageWriter wide(featured);
        writeTo(
            "game_player", name + "-sheet-features", playerHeader(index, kOwnVersion, kSheetFeatures, kPlayerOnMap) + sheetMessages(wide));
    }
    // The layouts of the later versions, from the old profile with the
    // features switched on.
    for (const auto& [version, number] : {std::pair{kVersion1332, uint16_t{1332}}, std::pair{kVersion1500, uint16_t{1500}}}) {
        // The header of these seeds names profile 0 and overrides its version, so the writer needs
        // the same number here: version byte 12 goes with 1332, byte 15 with 1500.
        GameProfile later{"later", number, number, {}};
        for (const Zmb::GameFeature feature : kSheetFeatureList)
            later = later.with(feature);
        ServerMessageWriter server(later);
        writeTo("game_player", "sheet-" + std::to_string(number),
            playerHeader(0, version, kSheetFeatures, kPlayerOnMap) + sheetMessages(server));
    }
    // These three features are the ones kStateFeatures switches on, and profile 0 is the index the
    // header below carries; the three places have to change together.
    GameProfile stateFields = profiles[0].with(Zmb::GameDeathPenalty).with(Zmb::GameAttackSequence).with(Zmb::GameDeathType);
    ServerMessageWriter server(stateFields);
    writeTo("game_player", "old-state-features", playerHeader(0, kOwnVersion, kStateFeatures, kPlayerOnMap) + stateMessages(server));
}

} // namespace
