// The prey slots in each of their states and the imbuing window in both of
// its forms, as the scripts hear of them, over the profiles and the versions
// where their layouts change.

#include "servermessagetest.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace preyandimbuingtest {
namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using PreySlot = ServerMessageWriter::PreySlot;
using PreyCreature = ServerMessageWriter::PreyCreature;
using ImbuementFields = ServerMessageWriter::ImbuementFields;
using ImbuingItemWindow = ServerMessageWriter::ImbuingItemWindow;

constexpr uint16_t kPlain = SyntheticGameWorld::kPlainItem;
constexpr uint16_t kStackable = SyntheticGameWorld::kStackableItem;
constexpr uint16_t kPastTheTypes = 999;

const GameProfile kBelowWideTail{"1149", 1149, 1149, {}};
const GameProfile kWideTail{"1150", 1150, 1150, {}};

// The profiles, and the versions on either side of the prey's wide tail.
std::vector<GameProfile> preyProfiles()
{
    std::vector<GameProfile> profiles(GameProfiles::all().begin(), GameProfiles::all().end());
    profiles.push_back(kBelowWideTail);
    profiles.push_back(kWideTail);
    return profiles;
}

bool wideTail(const GameProfile& profile)
{
    return profile.clientVersion >= 1150;
}

// The text with each placeholder replaced.
std::string filledIn(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [placeholder, value] : values) {
        for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

PreyCreature preyCreature(const char* name, uint8_t colour)
{
    PreyCreature creature;
    creature.name = name;
    creature.outfit = {.lookType = 1, .head = colour, .body = 2, .legs = 3, .feet = 4};
    return creature;
}

class PreyAndImbuingMessagesTest : public ServerMessageTest
{
protected:
    // The items in the imbuing callbacks as "item <id>x<count>", so that
    // the ids past the types show.
    void showImbuingItems()
    {
        run("local function plain(value)\n"
            "    if type(value) == 'userdata' then return 'item ' .. value:getId() .. 'x' .. value:getCountOrSubType() end\n"
            "    if type(value) ~= 'table' then return value end\n"
            "    local copy = {}\n"
            "    for key, entry in pairs(value) do copy[key] = plain(entry) end\n"
            "    return copy\n"
            "end\n"
            "for _, name in ipairs({'onImbuementItem', 'onImbuementScroll'}) do\n"
            "    g_game[name] = function(...)\n"
            "        local args, count = {...}, select('#', ...)\n"
            "        for i = 1, count do args[i] = plain(args[i]) end\n"
            "        __dispatch.record(name, unpack(args, 1, count))\n"
            "    end\n"
            "end");
    }

    DispatchHarness& speakImbuing(const GameProfile& profile)
    {
        DispatchHarness& harness = speakInGame(profile);
        showImbuingItems();
        return harness;
    }
};

TEST_F(PreyAndImbuingMessagesTest, eachPreyStateReachesItsCallbackWithTheTailOfTheVersion)
{
    struct Case
    {
        const char* name;
        PreySlot slot;
        // $tail: the tail's time and wildcards, also apart as $time and
        // $wildcards; $rat and $dragon: the creatures' outfits.
        const char* event;
    };
    const char* const ratOutfit = "{auxType=0, body=2, category=1, feet=4, head=7, legs=3, type=1}";
    const char* const dragonOutfit = "{auxType=0, body=2, category=1, feet=4, head=9, legs=3, type=1}";
    const std::vector<PreyCreature> choices = {preyCreature("rat", 7), preyCreature("dragon", 9)};
    const Case rows[] = {
        {"0 locked", {.slot = 1, .state = 0, .lock = 9}, "onPreyLocked(1, 9, $tail)"},
        {"1 inactive", {.slot = 0, .state = 1}, "onPreyInactive(0, $tail)"},
        {"2 active: the triple, the time left, and a 0 before the wildcards",
            {.slot = 2,
                .state = 2,
                .creature = preyCreature("dragon", 9),
                .timeLeft = 3600,
                .bonusType = 1,
                .bonusValue = 250,
                .bonusGrade = 3},
            "onPreyActive(2, \"dragon\", $dragon, 1, 250, 3, 3600, $time, 0, $wildcards)"},
        {"3 selection: names and outfits apart, in order", {.slot = 0, .state = 3, .choices = choices},
            "onPreySelection(0, {\"rat\", \"dragon\"}, {$rat, $dragon}, $tail)"},
        {"3 selection of none", {.slot = 0, .state = 3}, "onPreySelection(0, {}, {}, $tail)"},
        {"4 changed selection: the triple passed on",
            {.slot = 1, .state = 4, .bonusType = 2, .bonusValue = 300, .bonusGrade = 5, .choices = choices},
            "onPreySelectionChangeMonster(1, {\"rat\", \"dragon\"}, {$rat, $dragon}, 2, 300, 5, $tail)"},
        {"5 list selection", {.slot = 2, .state = 5, .raceIds = {35, 1200}}, "onPreyListSelection(2, {35, 1200}, $tail)"},
        {"6 wildcard selection: the triple dropped",
            {.slot = 2, .state = 6, .bonusType = 2, .bonusValue = 300, .bonusGrade = 5, .raceIds = {35, 1200}},
            "onPreyWildcardSelection(2, {35, 1200}, $tail)"},
    };
    for (const GameProfile& profile : preyProfiles()) {
        // A time only the wide tail holds, and wildcards only it carries.
        const uint32_t time = wideTail(profile) ? 70000 : 7200;
        const std::string wildcards = wideTail(profile) ? "3" : "0";
        for (const Case& row : rows) {
            SCOPED_TRACE(fmt::format("{}: {}", profile.name, row.name));
            DispatchHarness& harness = speakInGame(profile);
            PreySlot slot = row.slot;
            slot.rerollTime = time;
            slot.wildcards = 3;
            const std::string event = filledIn(row.event,
                {{"$tail", fmt::format("{}, {}", time, wildcards)}, {"$time", std::to_string(time)}, {"$wildcards", wildcards},
                    {"$rat", ratOutfit}, {"$dragon", dragonOutfit}});
            EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(profile).preySlot(slot).take()), Events{event});
        }
    }
    // The inactive slot with its opcode: slot, state and a word below 1150;
    // a double word and the wildcards from it.
    EXPECT_EQ(ServerMessageWriter(kBelowWideTail).preySlot({.state = 1}).take().size(), 5U);
    EXPECT_EQ(ServerMessageWriter(kWideTail).preySlot({.state = 1}).take().size(), 8U);
}

// The short outfit: what feature 12 and 118 add to a creature's outfit is
// not on the wire.
TEST_F(PreyAndImbuingMessagesTest, preyOutfitsComeWithoutTheirMountPart)
{
    const GameProfile profile = GameProfiles::named("latest")
                                    .with(Zmb::GameLooktypeU16)
                                    .with(Zmb::GameOutfitAddons)
                                    .with(Zmb::GameMounts)
                                    .with(Zmb::GameWingsAurasEffectsShader);
    DispatchHarness& harness = speakInGame(profile);
    PreySlot slot{.slot = 0, .state = 2, .creature = preyCreature("rat", 7), .timeLeft = 60};
    slot.creature.outfit.addons = 3;
    EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(profile).preySlot(slot).take()),
        Events{"onPreyActive(0, \"rat\", {addons=3, auras=0, auxType=0, body=2, category=1, effects=0, feet=4, head=7, legs=3, mount=0, "
               "shaders=\"\", type=1, wings=0}, 0, 0, 0, 60, 0, 0, 0)"});
}

TEST_F(PreyAndImbuingMessagesTest, aPreyStateOfSevenOrMoreIsRefused)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        for (const uint8_t state : {7, 255}) {
            SCOPED_TRACE(fmt::format("{}: state {}", profile.name, state));
            DispatchHarness& harness = speakInGame(profile);
            expectRefused(
                harness, ServerMessageWriter(profile).preySlot({.state = state}).take(), fmt::format("unknown prey slot state: {}", state));
        }
    }
}

ImbuementFields voidImbuement()
{
    return {.id = 14,
        .name = "Powerful Void",
        .description = "mana leech",
        .tier = 2,
        .group = "Void",
        .imageId = 21,
        .duration = 72000,
        .premiumOnly = true,
        .sources = {{kStackable, "rope belt", 25}, {kPastTheTypes, "silencer claws", 5}},
        .cost = 50000,
        .successRate = 70,
        .protectionCost = 10000};
}

// The window of an item with slot 0 empty and slot 1 held, two offered
// imbuements (the second of tier 5) and two needed items, one past the types.
ImbuingItemWindow itemWindow()
{
    ImbuementFields unknownTier = voidImbuement();
    unknownTier.id = 15;
    unknownTier.tier = 5;
    unknownTier.sources.clear();
    return {.itemId = 3031,
        .text = "Imbue your sword.",
        .value = 1,
        .slots = {{.presence = 0}, {.presence = 1, .imbuement = voidImbuement(), .first = 3600, .second = 4294967295}},
        .imbuements = {voidImbuement(), unknownTier},
        .neededItems = {{kStackable, 25}, {kPastTheTypes, 5}}};
}

constexpr const char* kCurrentVoid = "{cost=50000, description=\"mana leech\", duration=72000, group=\"Powerful\", id=14, imageId=21, "
                                     "name=\"Powerful Void\", premiumOnly=false, protectionCost=0, sources={{description=\"rope belt\", "
                                     "item=\"item 103x25\"}, {description=\"silencer claws\", item=\"item 0x5\"}}, successRate=100, "
                                     "tier=2, type=2}";
constexpr const char* kCurrentUnknownTier =
    "{cost=50000, description=\"mana leech\", duration=72000, group=\"Unknown\", id=15, imageId=21, "
    "name=\"Powerful Void\", premiumOnly=false, protectionCost=0, sources={}, successRate=100, "
    "tier=5, type=5}";
constexpr const char* kOldVoid = "{cost=50000, description=\"mana leech\", duration=72000, group=\"Void\", id=14, imageId=21, "
                                 "name=\"Powerful Void\", premiumOnly=true, protectionCost=10000, sources={{description=\"rope belt\", "
                                 "item=\"item 103x25\"}, {description=\"silencer claws\", item=\"item 0x5\"}}, successRate=70, "
                                 "tier=0, type=0}";
constexpr const char* kOldUnknownTier = "{cost=50000, description=\"mana leech\", duration=72000, group=\"Void\", id=15, imageId=21, "
                                        "name=\"Powerful Void\", premiumOnly=true, protectionCost=10000, sources={}, successRate=70, "
                                        "tier=0, type=0}";

std::string itemWindowEvent(const char* imbuement, const char* unknownTier)
{
    // The active slots' one key, 1, shows as an array of one.
    return fmt::format("onImbuementItem(3031, 1, 2, {{{{{0}, 3600, 4294967295}}}}, {{{0}, {1}}}, {{\"item 103x25\", \"item 0x5\"}}, "
                       "\"Imbue your sword.\")",
        imbuement, unknownTier);
}

// Either version at 860 or more gives the current form: a kind byte and a
// skipped one, records by tier. Both below it, the old form.
TEST_F(PreyAndImbuingMessagesTest, theItemWindowTakesItsFormFromEitherVersion)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        bool current;
    };
    std::vector<Case> rows = {
        {"850", {"850", 850, 850, {}}, false},
        {"859 both", {"859", 859, 859, {}}, false},
        {"client 860, protocol 859", {"c860", 860, 859, {}}, true},
        {"client 859, protocol 860", {"p860", 859, 860, {}}, true},
    };
    for (const GameProfile& profile : GameProfiles::all())
        rows.push_back({profile.name.data(), profile, true});
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakImbuing(row.profile);
        const std::string message = ServerMessageWriter(row.profile).imbuingItemWindow(itemWindow()).take();
        const Events expected = {
            row.current ? itemWindowEvent(kCurrentVoid, kCurrentUnknownTier) : itemWindowEvent(kOldVoid, kOldUnknownTier)};
        EXPECT_EQ(dispatchWhole(harness, message), expected);
        // The current form's kind byte, or the old form's item id.
        EXPECT_EQ(static_cast<uint8_t>(message[1]), row.current ? 1 : 3031 & 0xFF) << "the writer's form";
    }
}

// Kind 0 opens the window, kind 2 skips three bytes after its kind, both
// lists may be empty; a slot's presence byte other than 1 holds nothing.
TEST_F(PreyAndImbuingMessagesTest, theOtherKindsOfTheCurrentForm)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakImbuing(profile);
        ServerMessageWriter server(profile);
        EXPECT_EQ(dispatchWhole(harness, server.openImbuingWindow(3031).take()), Events{"onOpenImbuementWindow(3031)"});

        const std::string scroll = server.imbuingScrollWindow({voidImbuement()}, {{kPlain, 1}}).take();
        // The kind, three bytes, the count of imbuements.
        EXPECT_EQ(scroll.substr(1, 6), std::string("\x02\x00\x00\x00\x01\x00", 6));
        EXPECT_EQ(dispatchWhole(harness, scroll), Events{fmt::format("onImbuementScroll({{{}}}, {{\"item 102x1\"}})", kCurrentVoid)});
        EXPECT_EQ(dispatchWhole(harness, server.imbuingScrollWindow({}, {}).take()), Events{"onImbuementScroll({}, {})"});

        ImbuingItemWindow empty{.itemId = 3031, .text = "", .slots = {{.presence = 2}, {.presence = 0}}};
        EXPECT_EQ(dispatchWhole(harness, server.imbuingItemWindow(empty).take()), Events{"onImbuementItem(3031, 0, 2, {}, {}, {}, \"\")"});

        expectRefused(harness, server.imbuingWindowOfKind(3).take(), "unknown imbuement window kind: 3");
    }
}

// Each message cut short by its last byte raises nothing: every parser
// reads its message whole before it tells the scripts.
TEST_F(PreyAndImbuingMessagesTest, aMessageCutShortRaisesNothing)
{
    for (const GameProfile& profile : preyProfiles()) {
        ServerMessageWriter server(profile);
        const std::vector<std::pair<const char*, std::string>> messages = {
            {"locked", server.preySlot({.state = 0}).take()},
            {"inactive", server.preySlot({.state = 1}).take()},
            {"active", server.preySlot({.state = 2, .creature = preyCreature("rat", 7)}).take()},
            {"selection", server.preySlot({.state = 3, .choices = {preyCreature("rat", 7)}}).take()},
            {"changed selection", server.preySlot({.state = 4, .choices = {preyCreature("rat", 7)}}).take()},
            {"list", server.preySlot({.state = 5, .raceIds = {1, 2}}).take()},
            {"wildcards", server.preySlot({.state = 6, .raceIds = {1, 2}}).take()},
            {"open window", server.openImbuingWindow(3031).take()},
            {"item window", server.imbuingItemWindow(itemWindow()).take()},
            {"scroll window", server.imbuingScrollWindow({voidImbuement()}, {{kPlain, 1}}).take()},
        };
        for (const auto& [name, message] : messages) {
            SCOPED_TRACE(fmt::format("{}: {}", profile.name, name));
            DispatchHarness& harness = speakImbuing(profile);
            const DispatchOutcome outcome = harness.dispatch(message.substr(0, message.size() - 1));
            EXPECT_EQ(outcome.events, Events{});
            ASSERT_EQ(outcome.log.size(), 1U);
            EXPECT_NE(outcome.log[0].find("InputMessage eof reached"), std::string::npos) << outcome.log[0];
        }
    }
}

// A needed-item count of four billion reserves nothing: the message ends
// the list at its first missing item.
TEST_F(PreyAndImbuingMessagesTest, aHugeNeededItemCountEndsWithTheMessage)
{
    DispatchHarness& harness = speakImbuing(GameProfiles::named("latest"));
    ServerMessageWriter server(GameProfiles::named("latest"));
    std::string message = server.imbuingScrollWindow({}, {{kPlain, 1}}).take();
    // The count after the kind, its three bytes and the empty imbuement list.
    message.replace(7, 4, "\xFF\xFF\xFF\xFF");
    expectRefused(harness, message, "InputMessage eof reached");
}

} // namespace
} // namespace preyandimbuingtest
