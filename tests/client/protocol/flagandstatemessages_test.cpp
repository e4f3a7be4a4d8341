// The harmony and serene states of the local player, the automap flags,
// the quick-loot containers and the resting area: their fields by version
// and feature, the quick-loot assignments below 1332 with the message that
// follows them, the harmony kinds nothing knows, and a message cut short.

#include "windowmessagetest.h"

#include <client/things/localplayer.h>

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Writer = ServerMessageWriter;

class FlagAndStateMessagesTest : public WindowMessageTest
{};

const Position kTemple{100, 101, 7};

LocalPlayerPtr localPlayer()
{
    return g_game.getLocalPlayer();
}

std::vector<WindowMessageCase> flagAndStateCases()
{
    const GameProfile p1098 = profileAt(1098);
    const GameProfile removals = profileAt(1098, {Zmb::GameAutomapFlagRemoval});
    const auto harmony = [](uint8_t expected) { return [expected] { EXPECT_EQ(localPlayer()->getHarmony(), expected); }; };
    const auto serene = [](bool expected) { return [expected] { EXPECT_EQ(localPlayer()->isSerene(), expected); }; };
    return {
        {"0xC1 kind 0", p1098, [](Writer& w) { w.harmonyAndSerene(0, 7); }, 2, {"player.onHarmonyChange(7, 0)"}, [] {}, harmony(7)},
        {"0xC1 kind 0 with the same value", p1098, [](Writer& w) { w.harmonyAndSerene(0, 7); }, 2, {"player.onHarmonyChange(7, 7)"},
            [] { localPlayer()->setHarmony(7); }, harmony(7)},
        {"0xC1 kind 1", p1098, [](Writer& w) { w.harmonyAndSerene(1, 2); }, 2, {"player.onSereneChange(true, false)"}, [] {}, serene(true)},
        {"0xC1 kind 1 with the same value", p1098, [](Writer& w) { w.harmonyAndSerene(1, 0); }, 2, {"player.onSereneChange(false, false)"},
            [] {}, serene(false)},
        {"0xC1 kind 2: traced only", p1098, [](Writer& w) { w.harmonyAndSerene(2, 9); }, 2, {}, [] {},
            [=] {
                harmony(0)();
                serene(false)();
            }},
        {"0xDD without 38: an add", p1098, [](Writer& w) { w.automapFlag(kTemple, 3, "Temple", true); }, 5 + 1 + 8,
            {R"(onAddAutomapFlag({x=100, y=101, z=7}, 3, "Temple"))"}},
        {"0xDD with 38, remove 0: an add", removals, [](Writer& w) { w.automapFlag(kTemple, 3, "Temple", false); }, 5 + 1 + 8 + 1,
            {R"(onAddAutomapFlag({x=100, y=101, z=7}, 3, "Temple"))"}},
        {"0xDD with 38, remove 2: a removal", removals, [](Writer& w) { w.u8(0xDD).position(kTemple).u8(3).string("Temple").u8(2); },
            5 + 1 + 8 + 1, {R"(onRemoveAutomapFlag({x=100, y=101, z=7}, 3, "Temple"))"}},
        {"0xC0 at 1332: both ids", profileAt(1332),
            [](Writer& w) {
                w.quickLootContainers(true, {{1, 10, 11}, {2, 20, 21}});
            },
            2 + 2 * 5, {"onQuickLootContainers(true, {{1, 10, 11}, {2, 20, 21}})"}},
        {"0xC0 at 1331: the assignments", profileAt(1331),
            [](Writer& w) {
                w.quickLootContainers(false, {{.category = 1, .secondId = 10}, {.category = 2, .secondId = 11}}, {{{2, 20}, {3, 30}}});
            },
            2 + 2 * 3 + 1 + 2 * 3, {"onQuickLootContainers(false, {{1, 0, 10}, {2, 20, 11}, {3, 30, 0}})"}},
        {"0xC0 at 1331: none assigned", profileAt(1331),
            [](Writer& w) { w.quickLootContainers(true, {{.category = 1, .secondId = 10}}, Writer::QuickLootAssignments{}); }, 2 + 3 + 1,
            {"onQuickLootContainers(true, {{1, 0, 10}})"}},
        {"0xC0 at 1331: the later assignment wins, an appended one too", profileAt(1331),
            [](Writer& w) {
                w.quickLootContainers(true, {{.category = 1, .secondId = 10}}, {{{1, 5}, {4, 40}, {1, 6}, {4, 41}}});
            },
            2 + 3 + 1 + 4 * 3, {"onQuickLootContainers(true, {{1, 6, 10}, {4, 41, 0}})"}},
        {"0xA9", p1098, [](Writer& w) { w.restingAreaState(1, 2, "Resting"); }, 1 + 1 + 9, {R"(onRestingAreaState(1, 2, "Resting"))"}},
    };
}

TEST_F(FlagAndStateMessagesTest, eachMessageReadsItsFieldsAndDoesWhatItSays)
{
    expectRowsRead(flagAndStateCases());
}

TEST_F(FlagAndStateMessagesTest, aMessageCutShortRaisesNothing)
{
    std::vector<WindowMessageCase> rows = flagAndStateCases();
    // Without its count of no assignments the message is whole below 1332.
    std::erase_if(rows, [](const WindowMessageCase& row) { return row.name == "0xC0 at 1331: none assigned"; });
    expectRowsCutShortRaiseNothing(rows);
}

TEST_F(FlagAndStateMessagesTest, everyProfileReadsTheSameStates)
{
    std::vector<WindowMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        const std::string name(profile.name);
        rows.push_back({name + ": 0xC1", profile, [](Writer& w) { w.harmonyAndSerene(0, 3); }, 2, {"player.onHarmonyChange(3, 0)"}});
        rows.push_back({name + ": 0xDD", profile, [](Writer& w) { w.automapFlag(kTemple, 1, "", false); }, 8,
            {R"(onAddAutomapFlag({x=100, y=101, z=7}, 1, ""))"}});
        // Below 1332 the sentinel would be read as assignments: none are sent.
        rows.push_back({name + ": 0xC0", profile,
            [](Writer& w) {
                w.quickLootContainers(true, {{1, 10, 11}}, Writer::QuickLootAssignments{});
            },
            std::nullopt,
            {profile.clientVersion >= 1332 ? "onQuickLootContainers(true, {{1, 10, 11}})" : "onQuickLootContainers(true, {{1, 0, 11}})"}});
        rows.push_back({name + ": 0xA9", profile, [](Writer& w) { w.restingAreaState(0, 1, ""); }, 4, {R"(onRestingAreaState(0, 1, ""))"}});
    }
    expectRowsRead(rows);
}

// Whether assignments follow is told by the bytes left alone: below 1332 a
// message after the entries in the same buffer is read as the assignment
// list, here too short for the 169 assignments its opcode counts, and the
// buffer ends in the handler with neither message raised.
TEST_F(FlagAndStateMessagesTest, belowVersion1332TheNextMessageIsReadAsAssignments)
{
    for (const uint16_t version : {uint16_t{1331}, uint16_t{1332}}) {
        SCOPED_TRACE(version);
        const GameProfile profile = profileAt(version);
        DispatchHarness& harness = speakWindows(profile);
        const std::string buffer = Writer(profile).quickLootContainers(true, {{1, 10, 11}}).restingAreaState(1, 2, "Resting").take();
        const DispatchOutcome outcome = harness.dispatch(buffer);
        if (version == 1332) {
            EXPECT_EQ(outcome.events, (Events{"onQuickLootContainers(true, {{1, 10, 11}})", R"(onRestingAreaState(1, 2, "Resting"))"}));
            EXPECT_EQ(outcome.log, std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(outcome.events, Events{});
        EXPECT_EQ(outcome.log.size(), 1U);
    }
}

// The kinds past 2 carry no payload anyone knows: read as one byte, the
// rest would be parsed as opcodes.
TEST_F(FlagAndStateMessagesTest, anUnknownHarmonyKindEndsInTheHandler)
{
    for (const uint8_t kind : {uint8_t{3}, uint8_t{5}, uint8_t{255}}) {
        SCOPED_TRACE(kind);
        DispatchHarness& harness = speakWindows(profileAt(1098));
        const DispatchOutcome outcome = harness.dispatchWithSentinel(writer("1098").harmonyAndSerene(kind, 0).take());
        EXPECT_EQ(outcome.consumed, -1);
        EXPECT_EQ(outcome.events, Events{});
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find("unknown harmony kind " + std::to_string(kind)), std::string::npos) << outcome.log[0];
    }
}

// Without a local player the state is read and told to nobody.
TEST_F(FlagAndStateMessagesTest, aHarmonyWithoutALocalPlayerIsReadAlone)
{
    DispatchHarness& harness = speakWindows(profileAt(1098));
    g_game.setLocalPlayer(nullptr);
    const std::string message = writer("1098").harmonyAndSerene(1, 1).take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    EXPECT_EQ(outcome.events, Events{});
    EXPECT_EQ(outcome.log, std::vector<std::string>{});
}

} // namespace
