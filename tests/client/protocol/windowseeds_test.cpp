// Writes the seeds of the fuzz target fuzz_game_windows, and the same
// messages as seeds of fuzz_game_dispatch, with the server message writer:
// run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameWindowsSeeds.*') after the writer or the targets'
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
#include <utility>

namespace {

// The windows target's header: profile, version (0: the profile's, else
// one more than the entry), two bytes of feature switches, the player.
constexpr uint8_t kProfileVersion = 0;
// All fourteen switches on: 5, 12, 22, 38, 39, 42, 44, 49, 51, 98, 101,
// 118, 138, 142.
constexpr uint16_t kAllWindowSwitches = 0x3FFF;
// A feature's place is its bit in the switches: GameNpcTradeText is bit 0 and GameOutfitModes bit
// 13. The order has to stay the one the target decodes, or the seeds switch other features than
// they were written with. A new entry also needs one more bit in kAllWindowSwitches.
constexpr std::array kSwitchedWindowFeatures = {Zmb::GameNpcTradeText, Zmb::GameMounts, Zmb::GameFormatCreatureName,
    Zmb::GameAutomapFlagRemoval, Zmb::GameWideTradeAmounts, Zmb::GameLooktypeU16, Zmb::GameOutfitAddons, Zmb::GameOutfitList,
    Zmb::GameEditTextDate, Zmb::GameWideGoodsMoney, Zmb::GameItemShaders, Zmb::GameWingsAurasEffectsShader, Zmb::GameFamiliars,
    Zmb::GameOutfitModes};
// The target's versions where the layouts change, with their entries.
constexpr std::array<std::pair<uint8_t, uint16_t>, 6> kWindowSeedVersions = {
    {{1, 899}, {4, 971}, {6, 1010}, {9, 1331}, {10, 1332}, {12, 1334}}};

using GameWindowsSeeds = LuaFixture;
using Writer = ServerMessageWriter;

// A set bit flips its feature, whatever the profile has: 0x0005 turns GameNpcTradeText and
// GameFormatCreatureName on where they were off, and off where they were on. Switches of 0 give
// the profile unchanged.
GameProfile switchedWindowsProfile(const GameProfile& profile, uint16_t switches)
{
    GameProfile switched = profile;
    for (size_t bit = 0; bit < kSwitchedWindowFeatures.size(); ++bit) {
        if ((switches >> bit) & 1)
            switched = switched.with(kSwitchedWindowFeatures[bit], !switched.has(kSwitchedWindowFeatures[bit]));
    }
    return switched;
}

// Five bytes, the switches low byte first, and the last byte 0 with a player and 1 without. Entry
// byte 12 with all switches gives 00 0C FF 3F 00. The braces build the string from single
// characters, so zero bytes stay in it.
std::string windowsHeader(uint8_t index, uint8_t version, uint16_t switches, bool withPlayer)
{
    return {static_cast<char>(index), static_cast<char>(version), static_cast<char>(switches & 0xFF), static_cast<char>(switches >> 8),
        static_cast<char>(withPlayer ? 0 : 1)};
}

// The messages must be written for the same version and features that the header names, so the
// writer comes from the caller.
std::string windowTradeMessages(Writer& server)
{
    const Writer::ItemFields plain{.id = SyntheticGameWorld::kPlainItem};
    const Writer::ItemFields coins{.id = SyntheticGameWorld::kStackableItem, .count = 20};
    server.npcTrade({{.id = SyntheticGameWorld::kStackableItem, .countOrSubType = 5, .name = "coin", .values = {1, 2, 3}}});
    server.playerGoods(70000, {{.id = SyntheticGameWorld::kPlainItem, .amount = 2}});
    // One list with a plain and a stackable item, and one that is empty, so both forms are among
    // the seeds.
    server.ownTrade("aldric", {plain, coins}).counterTrade("brenna", {});
    server.characterInspection({.windowByte = 1,
        .id = 0x10000002,
        .items = {{.slot = 1, .name = "helmet", .item = plain, .imbuements = {3}, .descriptions = {{"Armor", "8"}}}},
        .playerName = "Ann",
        .outfit = {.lookType = 1},
        .descriptions = {{"Level", "80"}}});
    server.itemInspection({.windowByte = 2, .id = 7, .name = "sword", .item = plain, .descriptions = {{"Attack", "40"}}});
    server.editText({.windowId = 9, .item = plain, .maxLength = 500, .text = "hi", .writer = "Eve", .date = "today"});
    return server.editList(3, 77, "list").take();
}

std::string windowDialogMessages(Writer& server)
{
    // The current look, mount and familiar are also entries of the lists below, with the ids 1, 1
    // and 5. The range of looks 1 to 3 is filled beside the list of outfits, so the one window
    // serves whichever layout the writer picks.
    Writer::OutfitWindow window{.current = {.lookType = 1, .mount = 1}, .familiar = 5, .firstLookType = 1, .lastLookType = 3};
    window.outfits = {{.lookType = 1, .name = "Citizen", .addons = 3, .mode = 1, .value = 7}};
    window.mounts = {{.id = 1, .name = "Horse", .mode = 1, .value = 2}};
    window.familiars = {{.id = 5, .name = "Wolf"}};
    window.wings = {{1, "Bat"}};
    server.outfitWindow(window);
    server.modalDialog({.id = 7, .title = "Quest", .message = "Accept?", .buttons = {{1, "Yes"}}, .choices = {{2, "Left"}}, .priority = 1});
    // Of the four lists two have a name and two are empty.
    server.exivaOptions({0, 1, 2, 0, 0, 255}, {{{"Ann"}, {}, {"Bo"}, {}}});
    return server.blessDialog({.blessings = {{.bit = 1, .held = 1}}, .bytes = {1, 2, 3}, .logs = {{.time = 5, .text = "Got"}}}).take();
}

// The quick-loot list goes last: below 1332 what follows it is read as its
// assignments.
std::string windowStateMessages(Writer& server)
{
    server.harmonyAndSerene(0, 3).harmonyAndSerene(1, 1).harmonyAndSerene(2, 0);
    server.automapFlag(SyntheticGameWorld::kCentre, 2, "Temple", true).restingAreaState(1, 0, "Resting");
    return server.quickLootContainers(true, {{1, 10, 11}, {2, 20, 21}}, {{{2, 30}, {3, 40}}}).take();
}

// The DISABLED_ prefix keeps the test out of ordinary runs, since it writes files and checks
// nothing.
TEST_F(GameWindowsSeeds, DISABLED_writeTheFuzzSeeds)
{
    // Inserting the string writes its full length, so the zero bytes of the headers do not end it
    // early.
    const auto writeTo = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
        seedFile(folder, name) << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // The index goes into the seed as one byte and must be the profile's place in
    // GameProfiles::all(), so the number of profiles has to fit a byte.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        for (const uint16_t switches : {uint16_t{0}, kAllWindowSwitches}) {
            // The writer keeps the profile by reference.
            const GameProfile profile = switchedWindowsProfile(profiles[index], switches);
            Writer server(profile);
            // The suffix keeps the two passes over a profile apart; without it the switched seeds
            // would take the names of the plain ones.
            const std::string name = std::string(profiles[index].name) + (switches == 0 ? "" : "-switched");
            const std::string header = windowsHeader(index, kProfileVersion, switches, true);
            const std::string trade = windowTradeMessages(server);
            const std::string dialogs = windowDialogMessages(server);
            const std::string states = windowStateMessages(server);
            writeTo("game_windows", name + "-trade", header + trade);
            writeTo("game_windows", name + "-dialogs", header + dialogs);
            writeTo("game_windows", name + "-states", header + states);
            // The seeds below are written once a profile, from the pass without switches: the
            // dispatch seed's header holds only the index and a zero byte, with no place for
            // switches.
            if (switches != 0)
                continue;
            // The same bytes as the states seed but for the last header byte, which is 1 here.
            writeTo("game_windows", name + "-states-no-player", windowsHeader(index, kProfileVersion, switches, false) + states);
            // The states stay last because they end in the quick-loot list; a new group of
            // messages belongs before them.
            writeTo("game_dispatch", name + "-windows", std::string{static_cast<char>(index), '\0'} + trade + dialogs + states);
        }
    }
    // The layouts of the versions between the profiles', from the old
    // profile with every feature switched on.
    for (const auto& [entry, version] : kWindowSeedVersions) {
        GameProfile profile = switchedWindowsProfile(profiles[0], kAllWindowSwitches);
        // Both versions are set before the writer is made, so that the messages get the layout of
        // the version the header asks for.
        profile.clientVersion = version;
        profile.protocolVersion = version;
        Writer server(profile);
        // The version byte is one more than the target's entry, as 0 means the profile's own: 1
        // stands for entry 0, version 899, and 12 for entry 11, version 1334. If the target's
        // versions change, kWindowSeedVersions has to follow.
        const std::string header = windowsHeader(0, entry, kAllWindowSwitches, true);
        const std::string messages = windowTradeMessages(server) + windowDialogMessages(server) + windowStateMessages(server);
        writeTo("game_windows", "windows-" + std::to_string(version), header + messages);
    }
}

} // namespace
