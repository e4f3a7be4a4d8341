// Writes the seeds of the fuzz target fuzz_game_cyclopedia, and the same
// messages as seeds of fuzz_game_dispatch, with the server message writer:
// run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameCyclopediaSeeds.*') after the writer or the targets'
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>
#include <support/syntheticgameworld.h>

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

namespace {

// The cyclopedia target's versions, as it lists them, and its feature
// switches: 42, 44, 76, 92, 107, 109, 118, 126 and 130, all on.
constexpr std::array<uint16_t, 17> kCyclopediaVersions = {
    859, 860, 861, 1199, 1200, 1319, 1320, 1331, 1332, 1339, 1340, 1409, 1410, 1499, 1500, 1509, 1510};
// Nine switches need nine bits, one more than a byte holds, which is why the header gives them two
// bytes.
constexpr uint16_t kAllCyclopediaSwitches = 0x01FF;
// Zero selects the profile's own version, so the entries of kCyclopediaVersions are counted from 1
// in the header.
constexpr uint8_t kCyclopediaProfileVersion = 0;

using GameCyclopediaSeeds = LuaFixture;
using Writer = ServerMessageWriter;

// Gives back a profile with all nine features on and leaves the one passed in as it was. The list
// must match kAllCyclopediaSwitches: if a seed's header and its messages disagree about a feature,
// the fields after it are read from the wrong place.
GameProfile withCyclopediaFeatures(const GameProfile& profile)
{
    return profile.with(Zmb::GameLooktypeU16)
        .with(Zmb::GameOutfitAddons)
        .with(Zmb::GameExtraSkills)
        .with(Zmb::GameExtraSessionFields)
        .with(Zmb::GameCyclopediaTrackerKind)
        .with(Zmb::GameAllExtraSkills)
        .with(Zmb::GameWingsAurasEffectsShader)
        .with(Zmb::GameSkillsWithCapacity)
        .with(Zmb::GameDefenceStatsExtraWord);
}

// The quests, trackers and the analyzer; a kill list four levels deep.
void writeTrackers(Writer& server)
{
    constexpr uint16_t kPlain = SyntheticGameWorld::kPlainItem;
    constexpr uint16_t kContainer = SyntheticGameWorld::kContainerItem;
    const Writer::KilledItem plain{.id = kPlain, .count = 1};
    Writer::KilledItem deepest{.id = kContainer, .contents = std::vector<Writer::KilledItem>{plain}};
    // The start is a container with a plain item, two levels. The loop runs twice and wraps it in
    // another container each time, which makes four. The right side is built in full, with a copy
    // of the old value, before it is assigned.
    for (int level = 1; level < 3; ++level)
        deepest = {.id = kContainer, .contents = std::vector<Writer::KilledItem>{deepest, plain}};
    server.questLog({{1, "Rat Hunt", 1}, {2, "", 0}}).questLine(1, {{9, "Find", "the rat"}});
    server.questTrackerList(4, {{5, 7, "a", "b", "c"}}).questTrackerUpdate({5, 7, "s0", "s1", "s2"});
    server.cyclopediaTracker(2, {{1, 4294967295, 3, 4, 5, 6}});
    // The kill list has one item of each sort: a plain one, the nested containers and an unknown
    // id.
    server.killTracker("a rat", {.lookType = 1, .head = 2}, {plain, deepest, {.id = 999, .count = 3}});
    // An empty slot and a filled one, as both forms can stand in one item.
    server.imbuementTracker({{.slot = 1, .item = {.id = kPlain}, .slots = {std::nullopt, Writer::TrackedImbuement{"Strike", 9, 60, 1}}}});
    // Kinds 0, 1 and 2 carry one, two and three values, the last of them a text.
    server.impactTracker(0, 1).impactTracker(1, 2, 3).impactTracker(2, 4, 5, "dragon");
    // The first party has a member and a name, with 4294967296 just past 32 bits. The second
    // leaves both lists empty.
    const Writer::PartyAnalyzer party{.a = 1, .b = 2, .type = 3, .members = {{5, 1, 4294967296, 2, 3, 4}}, .names = {{{5, "Ann"}}}};
    server.partyAnalyzer(party).partyAnalyzer({.a = 9});
}

void writeBestiary(Writer& server)
{
    server.bestiaryRaces({{"Amphibians", 10, 2}}).bestiaryOverview("Mammals", {{7, 0, 0, 1}, {8, 2, 3, 4}}, 5);
    // A monster is written for each level from 1 to 4, and the tail flag alternates 1, 0, 1, 0
    // with it.
    for (const uint8_t level : {1, 2, 3, 4}) {
        server.bestiaryMonster({.id = 5,
            .level = level,
            .loot = {{3031, 1, 0, "gold coin", 9}, {0, 4, 0, "", 0}},
            .mitigation = 1.25,
            .combat = {{0, 100}, {3, 80}},
            .location = "Sewers",
            .tailFlag = static_cast<uint8_t>(level % 2)});
    }
    // The reset cost is 2^40 + 1 and the last finished entry 2^16 + 1, values that a narrower read
    // would turn into 1.
    server.bestiaryCharms({.points = 7,
        .resetCost = 1099511627777,
        .charms = {{1, "Wound", "hurts", 600, 2, 1, 1, 35, 4000}, {2, "Dodge", "", 900, 1, 1, 0, 0, 0}, {3, "Zap", "", 100, 3, 0, 0, 0, 0}},
        .freeSlots = 3,
        .finished = {35, 65537}});
}

void writeCyclopedia(Writer& server)
{
    // The first page carries an error and so ends after two bytes; the pages behind it are still
    // read.
    server.cyclopediaError(1, 1).cyclopediaBaseInformation({.lookType = 1});
    server.cyclopediaGeneralStats({.experience = 1099511627781, .pairs = {{1, 500}}});
    server.cyclopediaCombatStats({.elements = {{3, 700}}, .pairs = {{11, 22}}});
    server.cyclopediaRecentDeaths({{1700000000, "a rat"}}).cyclopediaRecentKills({{7, "Bob", 2}});
    server.cyclopediaAchievements(3, 4, {{1, 4294967295, 0}, {2, 10, 1, "Rat Slayer", "Kill rats", 2}});
    // Only the first and third lists are filled, the third with the unknown id 999.
    server.cyclopediaItemSummary({{{{SyntheticGameWorld::kPlainItem, 1, 5, "sword"}}, {}, {{999, 0, 1, "odd"}}, {}, {}}});
    server.cyclopediaAppearances(
        {.outfits = {{128, "Citizen", 3, 1, 1}}, .colours = {1, 2, 3, 4}, .mounts = {{7, "Horse", 0, 2, 0}}, .familiars = {{9, "Imp"}}});
    server.cyclopediaStoreSummary({.entries = {{"Boost", 3}}, .first = {5}, .second = {8}, .third = {{1, "x", 2}}});
    server.cyclopediaInspection(0,
        {.items = {{.slot = 1, .name = "helmet", .item = {.id = SyntheticGameWorld::kPlainItem}}},
            .playerName = "Ann",
            .outfit = {.lookType = 1},
            .descriptions = {{"Level", "80"}}});
    server.cyclopediaBadges({1, 2, 3}, "Ann", {{4, "Loyal"}}).cyclopediaTitles(1, {{1, "Hero", "brave", 4, 5}});
    server.cyclopediaOffenceStats({.accuracy = {12.5}});
    server.cyclopediaDefenceStats({.resistances = {{4, 1, 0.5}, {3, 0, 0}}});
    server.cyclopediaMiscStats({.concoctions = {{5, 60}}});
}

// All three groups go into one string, so a single seed leads through every page. Each message
// must end exactly where the next begins.
std::string cyclopediaMessages(const GameProfile& profile)
{
    Writer server(profile);
    writeTrackers(server);
    writeBestiary(server);
    writeCyclopedia(server);
    return server.take();
}

// The switches go low byte first: profile 2 with its own version and all switches on gives the
// bytes 02 00 FF 01.
std::string cyclopediaHeader(uint8_t profile, uint8_t version, uint16_t switches)
{
    // The braces list single chars, so zero bytes are kept as part of the string.
    return {static_cast<char>(profile), static_cast<char>(version), static_cast<char>(switches & 0xFF), static_cast<char>(switches >> 8)};
}

TEST_F(GameCyclopediaSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto writeTo = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
        seedFile(folder, name) << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // As the index becomes a header byte, there can be at most 255 profiles; with more it would
    // wrap and the loop would not end.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        const std::string messages = cyclopediaMessages(profile);
        writeTo("game_cyclopedia", name + "-cyclopedia", cyclopediaHeader(index, kCyclopediaProfileVersion, 0) + messages);
        // The messages are written anew here, as the features change their layout and the plain
        // bytes would not fit the header.
        writeTo("game_cyclopedia", name + "-cyclopedia-features",
            cyclopediaHeader(index, kCyclopediaProfileVersion, kAllCyclopediaSwitches) +
                cyclopediaMessages(withCyclopediaFeatures(profile)));
        writeTo("game_dispatch", name + "-cyclopedia", std::string{static_cast<char>(index), '\0'} + messages);
    }
    // The versions around each change of layout, from the old profile.
    for (uint8_t entry = 0; entry < kCyclopediaVersions.size(); ++entry) {
        const uint16_t version = kCyclopediaVersions[entry];
        // The profile has this version and no features of its own, so only the version decides the
        // layout.
        const GameProfile at{"at", version, version, {}};
        const std::string suffix = std::to_string(version);
        // The entry is moved up by one because 0 means the profile's version: 859, at entry 0, is
        // written as 1, and 1510 as 17.
        writeTo("game_cyclopedia", "cyclopedia-" + suffix, cyclopediaHeader(0, entry + 1, 0) + cyclopediaMessages(at));
        writeTo("game_cyclopedia", "cyclopedia-features-" + suffix,
            cyclopediaHeader(0, entry + 1, kAllCyclopediaSwitches) + cyclopediaMessages(withCyclopediaFeatures(at)));
    }
}

} // namespace
