// The creatures the map knows as the server moves and changes them: what
// each message does to their fields, what the scripts hear (g_game's
// callbacks and the creatures' own fields, in one order) and how far each
// message read, over the profiles.

#include "servermessagetest.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/protocol/creaturemessages.h>
#include <client/things/attachedeffect.h>
#include <client/things/attachedeffectmanager.h>
#include <client/things/creature.h>
#include <client/things/effect.h>
#include <client/things/localplayer.h>
#include <framework/core/color.h>
#include <framework/lua/luainterface.h>
#include <support/syntheticcreatures.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using SyntheticCreatures::Creatures;
using SyntheticCreatures::kRatId;
using SyntheticCreatures::kRatPosition;
using Writer = ServerMessageWriter;

// An id the map knows no creature by.
constexpr uint32_t kUnknownId = 7;

// The old profile at another client version, for the rows at a version's
// edge.
GameProfile oldProfileAt(std::string_view name, uint16_t version)
{
    // The features stay those of the old profile and just the versions change, so a difference
    // between two such profiles comes from the version alone. The name is what SCOPED_TRACE prints
    // when a row fails.
    GameProfile profile = GameProfiles::named("old");
    profile.name = name;
    profile.clientVersion = version;
    profile.protocolVersion = version;
    return profile;
}

std::vector<GameProfile> profilesNamed(std::initializer_list<const char*> names)
{
    // The profiles are copied into a vector of their own, so that a caller can append one at a
    // version's edge without touching the named ones.
    std::vector<GameProfile> profiles;
    for (const char* name : names)
        profiles.push_back(GameProfiles::named(name));
    return profiles;
}

// One row of a table for runRows(), which uses its parts in this order: before prepares the world,
// write builds the message, events and logged are compared with what the dispatch gave, and check
// looks at the creatures afterwards.
struct CreatureMessageCase
{
    const char* name;
    std::function<void(Writer&)> write;
    // g_game's callbacks and the creatures' fields, in order.
    Events events;
    // A part of each line logged, in order.
    std::vector<std::string> logged = {};
    // Runs after the message and may be left null when the events and the log say enough.
    std::function<void(const Creatures&)> check = nullptr;
    // Before the message, with what it raises left out.
    std::function<void(const Creatures&)> before = nullptr;
};

// Each row gets a world of its own: enterWorld() opens a session, builds the map, places the
// creatures and has the harness record their callbacks, and leaveWorld() undoes the last two.
// m_creatures is the state they share, and it is filled just while a world stands. runRows()
// drives the tables, and the tests that need something else call enterWorld() and dispatch by
// themselves.
class CreatureMessagesTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first, and the effect types are then loaded up to the number that
        // the mark effects need.
        ServerMessageTest::SetUp();
        SyntheticGameWorld::loadThingTypes(SyntheticCreatures::kEffectTypes);
    }

    void TearDown() override
    {
        // The creatures and the map are let go while what the base class set up still exists.
        leaveWorld();
        ServerMessageTest::TearDown();
    }

    // A session in game speaking the profile, on the synthetic map with its
    // creatures, whose fields the harness records.
    DispatchHarness& enterWorld(const GameProfile& profile)
    {
        // Clears what the previous row left, so that a moved or changed creature cannot reach the
        // next row.
        leaveWorld();
        DispatchHarness& harness = speakInGame(profile);
        // The map has to stand before the creatures are placed on its tiles, and the player among
        // them is the one that the session's protocol holds.
        SyntheticGameWorld::buildMap();
        m_creatures = SyntheticCreatures::place(harness.protocol()->getLocalPlayer());
        // The label becomes the prefix of the recorded event, as in "rat.onWalk(...)", so a
        // callback on the wrong creature shows up as a different string.
        const std::pair<const CreaturePtr&, const char*> named[] = {
            {m_creatures->rat, "rat"}, {m_creatures->wolf, "wolf"}, {m_creatures->guide, "guide"}, {m_creatures->knight, "knight"}};
        // Just the callbacks listed here are recorded. A new one that a row should expect has to
        // be added to this list, or it passes unnoticed.
        for (const auto& [creature, label] : named) {
            harness.watch(creature, label,
                {"onWalk", "onAppear", "onDisappear", "onHealthPercentChange", "onOutfitChange", "onSpeedChange", "onBaseSpeedChange",
                    "onSkullChange", "onShieldChange", "onTypeChange", "onVocationChange", "onIconsChange"});
        }
        // Some rows set these functions on g_game, which outlives the world, so they are removed
        // before the next row starts.
        run("g_game.shouldShowCombatFrames = nil g_game.shouldShowPvpFrames = nil");
        // An empty message collects the events raised by placing the creatures. Its outcome is
        // dropped, so the next dispatch reports its own events alone.
        harness.dispatch("");
        return harness;
    }

    // May be called with no world standing, as enterWorld() does the first time: the creatures are
    // then skipped and the map is still cleaned.
    void leaveWorld()
    {
        // The creatures are stopped while they are still held, before the reset gives up the
        // references to them.
        if (m_creatures)
            SyntheticCreatures::stop(*m_creatures);
        m_creatures.reset();
        g_map.clean();
    }

    // Runs each row under each profile in a fresh world. The order of rows therefore does not
    // matter, and a row cannot rely on an earlier one.
    void runRows(std::span<const CreatureMessageCase> rows, std::span<const GameProfile> profiles)
    {
        for (const GameProfile& profile : profiles) {
            for (const CreatureMessageCase& row : rows) {
                SCOPED_TRACE(std::string(profile.name) + ": " + row.name);
                DispatchHarness& harness = enterWorld(profile);
                // What the preparation raises is flushed by an empty dispatch, just as after
                // placing the creatures, so the row lists the events of its message alone.
                if (row.before) {
                    row.before(*m_creatures);
                    harness.dispatch("");
                }
                Writer writer(profile);
                row.write(writer);
                const std::string message = writer.take();
                const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
                // This is also what tests the rows for unknown ids: nothing changes there, yet the
                // message has to be read to its end.
                EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
                EXPECT_EQ(outcome.events, row.events);
                // The loop below indexes both lists by line, so they must have the same length. On
                // a mismatch the assertion leaves runRows(), and the remaining rows are not run.
                ASSERT_EQ(outcome.log.size(), row.logged.size()) << (outcome.log.empty() ? "" : outcome.log[0]);
                for (size_t line = 0; line < row.logged.size(); ++line)
                    EXPECT_NE(outcome.log[line].find(row.logged[line]), std::string::npos) << outcome.log[line];
                // Reached only when the log had the expected number of lines.
                if (row.check)
                    row.check(*m_creatures);
            }
        }
    }

    // For messages whose rows hold in each of the known profiles.
    void runRows(std::span<const CreatureMessageCase> rows) { runRows(rows, GameProfiles::all()); }

    // Empty between worlds. The checks receive it by reference, so they must not keep it past
    // their row.
    std::optional<Creatures> m_creatures;
};

// A creature and its tile each record where it is, and a move has to change both. This holds only
// if the creature reports the position and the tile lists the creature; a position without a tile
// gives false.
bool standsOn(const CreaturePtr& creature, const Position& position)
{
    const TilePtr& tile = g_map.getTile(position);
    if (!tile)
        return false;
    const ThingList& things = tile->getThings();
    return creature->getPosition() == position && std::find(things.begin(), things.end(), creature) != things.end();
}

// A position without a tile gives an empty list, so a caller can count effects without looking for
// the tile first.
std::vector<EffectPtr> effectsAt(const Position& position)
{
    const TilePtr& tile = g_map.getTile(position);
    return tile ? tile->getEffects() : std::vector<EffectPtr>{};
}

TEST_F(CreatureMessagesTest, aStepToANeighbourWalksAndAnyOtherMoveTeleports)
{
    // The rat starts at 101, 100, 7. South is one tile away on the same floor, twoEast is two
    // tiles away, and above has the same x and y on floor 6, so the last two are not steps.
    const Position south{101, 101, 7};
    const Position twoEast{103, 100, 7};
    const Position above{101, 100, 6};
    // A step raises onWalk with the old and the new position. A teleport raises onDisappear and
    // then onAppear instead, and the creature is not walking afterwards. The rows that fail expect
    // no event, only the lines logged.
    const CreatureMessageCase rows[] = {
        {"by id to the tile south", [&](Writer& w) { w.creatureMove(kRatId, south); },
            {"rat.onWalk({x=101, y=100, z=7}, {x=101, y=101, z=7})"}, {},
            [&](const Creatures& c) {
                EXPECT_TRUE(standsOn(c.rat, south));
                EXPECT_FALSE(standsOn(c.rat, kRatPosition));
                EXPECT_TRUE(c.rat->isWalking());
                // The permission to walk on appearing must not stay set once the step is done, or
                // it could affect a later appearance.
                EXPECT_FALSE(c.rat->isAllowingAppearWalk());
            }},
        // The ground is stack position 0, the rat 1.
        {"by its place to the tile south", [&](Writer& w) { w.creatureMove(kRatPosition, 1, south); },
            {"rat.onWalk({x=101, y=100, z=7}, {x=101, y=101, z=7})"}, {}, [&](const Creatures& c) { EXPECT_TRUE(standsOn(c.rat, south)); }},
        {"two tiles away", [&](Writer& w) { w.creatureMove(kRatId, twoEast); }, {"rat.onDisappear()", "rat.onAppear()"}, {},
            [&](const Creatures& c) {
                EXPECT_TRUE(standsOn(c.rat, twoEast));
                EXPECT_FALSE(c.rat->isWalking());
            }},
        {"to the floor above", [&](Writer& w) { w.creatureMove(kRatId, above); }, {"rat.onDisappear()", "rat.onAppear()"}, {},
            [&](const Creatures& c) { EXPECT_TRUE(standsOn(c.rat, above)); }},
        {"a reference to the ground", [&](Writer& w) { w.creatureMove(SyntheticGameWorld::kCentre, 0, south); }, {},
            {"ProtocolGame::parseCreatureMove: no creature found to move"},
            [&](const Creatures&) { EXPECT_EQ(g_map.getTile(SyntheticGameWorld::kCentre)->getThingCount(), 1); }},
        {"an unknown id", [&](Writer& w) { w.creatureMove(kUnknownId, south); }, {},
            {"ProtocolGame::getMappedThing: no creature with id 7", "ProtocolGame::parseCreatureMove: no creature found to move"},
            [&](const Creatures& c) { EXPECT_TRUE(standsOn(c.rat, kRatPosition)); }},
        // Known by its id, but on no tile: it is not put anywhere.
        {"a creature off its tile", [&](Writer& w) { w.creatureMove(SyntheticCreatures::kWolfId, south); }, {},
            {"ProtocolGame::parseCreatureMove: unable to remove creature"},
            [&](const Creatures& c) {
                // The row's preparation takes the wolf off its tile, so the id is found but the
                // removal fails. The wolf must not land on the target tile, and the permission
                // must not be left behind.
                EXPECT_FALSE(standsOn(c.wolf, south));
                EXPECT_FALSE(c.wolf->isAllowingAppearWalk());
            },
            [](const Creatures& c) { g_map.getTile(SyntheticCreatures::kWolfPosition)->removeThing(c.wolf); }},
    };
    runRows(rows);
}

TEST_F(CreatureMessagesTest, creatureDataChangesWhatItsKindCarries)
{
    const auto vocation = [](const Creatures& c) { return c.rat->getVocation(); };
    const auto icons = [](const Creatures& c) { return c.rat->getIcons(); };
    // The kind byte decides what follows the id. Kinds 11, 12 and 13 all carry a vocation here, 14
    // carries a list of icons and 0 a whole creature, while 7 has nothing after it.
    // onVocationChange gets the new value and then the old one, and setting the same vocation
    // again raises nothing.
    const CreatureMessageCase rows[] = {
        {"kind 12, the same vocation", [](Writer& w) { w.creatureVocation(kRatId, 0); }, {}},
        {"kind 12, a new vocation", [](Writer& w) { w.creatureVocation(kRatId, 3); }, {"rat.onVocationChange(3, 0)"}, {},
            [&](const Creatures& c) { EXPECT_EQ(vocation(c), 3); }},
        {"kind 11 as 12", [](Writer& w) { w.creatureVocation(kRatId, 4, 11); }, {"rat.onVocationChange(4, 0)"}},
        {"kind 13 as 12", [](Writer& w) { w.creatureVocation(kRatId, 4, 13); }, {"rat.onVocationChange(4, 0)"}},
        {"kind 14, two icons in their order",
            [](Writer& w) {
                w.creatureIconList(kRatId, {{1, 2, 300}, {4, 5, 6}});
            },
            {"rat.onIconsChange(1, 2, 300)", "rat.onIconsChange(4, 5, 6)"}, {},
            [&](const Creatures& c) {
                // The order of the list is compared too. The message raises one onIconsChange for
                // each icon, in the same order.
                EXPECT_EQ(icons(c), (std::vector<Creature::Icon>{{1, 2, 300}, {4, 5, 6}}));
            }},
        {"kind 14, no icons: the list empties", [](Writer& w) { w.creatureIconList(kRatId, {}); }, {}, {},
            [&](const Creatures& c) { EXPECT_TRUE(icons(c).empty()); },
            [](const Creatures& c) {
                // Gives the rat an icon first, since an empty list would prove nothing on a
                // creature without icons. The callback that this raises is flushed before the
                // message.
                c.rat->setIcons({{9, 9, 9}});
            }},
        {"kind 7: nothing more", [](Writer& w) { w.creatureData(kRatId, 7); }, {}},
        {"kind 0: a creature described", [](Writer& w) { w.creatureDescription(kRatId, {.id = 0x40000009, .name = "Bat"}); }, {}, {},
            [](const Creatures&) {
                // The described creature is looked up by id in the map, where the message alone
                // has put it.
                const ThingPtr bat = g_map.getCreatureById(0x40000009);
                // The cast and the name below need a creature, so the check stops here when there
                // is none. It leaves this lambda only, not the test.
                ASSERT_TRUE(bat);
                EXPECT_EQ(std::static_pointer_cast<Creature>(bat)->getName(), "Bat");
            }},
        {"kind 12, an unknown id", [](Writer& w) { w.creatureVocation(kUnknownId, 3); }, {}},
        {"kind 14, an unknown id",
            [](Writer& w) {
                // The icon must be read although no creature takes it. The consumed count in
                // runRows() would show a handler that returned early.
                w.creatureIconList(kUnknownId, {{1, 2, 3}});
            },
            {}},
        {"kind 7, an unknown id", [](Writer& w) { w.creatureData(kUnknownId, 7); }, {}},
        // The id of 0x8B names no creature; the description's own does.
        {"kind 0, an unknown id", [](Writer& w) { w.creatureDescription(kUnknownId, {.id = 0x40000009}); }, {}, {},
            [](const Creatures&) { EXPECT_TRUE(g_map.getCreatureById(0x40000009)); }},
    };
    runRows(rows);
}

TEST_F(CreatureMessagesTest, aSpeedCarriesItsBaseSpeedFromClientVersion1059)
{
    // The rat's base speed starts at 0, so this shows that a message left it alone.
    const auto unchangedBase = [](const Creatures& c) { EXPECT_EQ(c.rat->getBaseSpeed(), 0); };
    // The writer is given a base speed of 250 here too, but below 1059 it leaves that out, and the
    // rat must not show it.
    const CreatureMessageCase below[] = {
        {"id and speed", [](Writer& w) { w.creatureSpeed(kRatId, 250, 300); }, {"rat.onSpeedChange(300, 220)"}, {}, unchangedBase},
    };
    // The rat starts with speed 220, the old value in onSpeedChange(300, 220). The speed's
    // callback comes before that of the base speed, although the message has the base speed first.
    // A base speed of 0 is read but not stored.
    const CreatureMessageCase from[] = {
        {"base speed and speed", [](Writer& w) { w.creatureSpeed(kRatId, 250, 300); },
            {"rat.onSpeedChange(300, 220)", "rat.onBaseSpeedChange(250, 0)"}, {},
            [](const Creatures& c) {
                EXPECT_EQ(c.rat->getSpeed(), 300);
                EXPECT_EQ(c.rat->getBaseSpeed(), 250);
            }},
        {"base speed 0 changes the speed alone", [](Writer& w) { w.creatureSpeed(kRatId, 0, 300); }, {"rat.onSpeedChange(300, 220)"}, {},
            unchangedBase},
        {"an unknown id", [](Writer& w) { w.creatureSpeed(kUnknownId, 250, 300); }, {}},
    };
    // 1058 and, further down, 1059 are the two sides of the edge, built on the same features so
    // that the version alone decides.
    const GameProfile edgeBelow[] = {GameProfiles::named("old"), oldProfileAt("1058", 1058)};
    runRows(below, edgeBelow);
    std::vector<GameProfile> edgeFrom = profilesNamed({"1098", "1281", "1412", "latest"});
    edgeFrom.push_back(oldProfileAt("1059", 1059));
    runRows(from, edgeFrom);

    // Below 1059 the message is the id and the speed: six bytes.
    const GameProfile at1058 = oldProfileAt("1058", 1058);
    // The 1 is the opcode; the six are four bytes of id and two of speed.
    EXPECT_EQ(Writer(at1058).creatureSpeed(kRatId, 250, 300).take().size(), 1U + 6);
}

TEST_F(CreatureMessagesTest, trappersAreReadInFullAndOnlyTraced)
{
    // Eight is the most that passes without a word. The row with nine is logged, yet all nine ids
    // must be read, which the consumed count checks. An unknown id among the eight logs nothing
    // either.
    const CreatureMessageCase rows[] = {
        {"nine",
            [](Writer& w) {
                w.trappers({kRatId, 2, 3, 4, 5, 6, 7, 8, 9});
            },
            {}, {"ProtocolGame::parseTrappers: too many trappers"}},
        {"eight, one unknown",
            [](Writer& w) {
                w.trappers({kRatId, kUnknownId, 3, 4, 5, 6, 7, 8});
            },
            {}},
        {"none", [](Writer& w) { w.trappers({}); }, {}},
    };
    runRows(rows, profilesNamed({"old", "1098"}));
}

TEST_F(CreatureMessagesTest, updatesChangeTheCreatureTheyName)
{
    // Each row names the rat and checks the one field that its message carries. The unpassable
    // byte is the reverse of isPassable(), so the row with 1 first makes the rat passable for the
    // change to show. Light, passability and typing raise no recorded callback, and only their
    // fields tell that the message worked.
    const CreatureMessageCase rows[] = {
        {"health", [](Writer& w) { w.creatureHealth(kRatId, 40); }, {"rat.onHealthPercentChange(40, 100)"}, {},
            [](const Creatures& c) { EXPECT_EQ(c.rat->getHealthPercent(), 40); }},
        {"health of an unknown id", [](Writer& w) { w.creatureHealth(kUnknownId, 40); }, {}, {},
            [](const Creatures& c) { EXPECT_EQ(c.rat->getHealthPercent(), 100); }},
        {"light, stored without a callback", [](Writer& w) { w.creatureLight(kRatId, 6, 200); }, {}, {},
            [](const Creatures& c) {
                EXPECT_EQ(c.rat->getLight(), (Light{6, 200}));
            }},
        {"skull", [](Writer& w) { w.creatureSkull(kRatId, 3); }, {"rat.onSkullChange(3)"}, {},
            [](const Creatures& c) { EXPECT_EQ(c.rat->getSkull(), 3); }},
        {"shield", [](Writer& w) { w.creatureShield(kRatId, 2); }, {"rat.onShieldChange(2)"}, {},
            [](const Creatures& c) { EXPECT_EQ(c.rat->getShield(), 2); }},
        {"type", [](Writer& w) { w.creatureType(kRatId, 3); }, {"rat.onTypeChange(3)"}, {},
            [](const Creatures& c) { EXPECT_EQ(c.rat->getType(), 3); }},
        {"unpassable 1", [](Writer& w) { w.creatureUnpassable(kRatId, 1); }, {}, {},
            [](const Creatures& c) { EXPECT_FALSE(c.rat->isPassable()); }, [](const Creatures& c) { c.rat->setPassable(true); }},
        {"unpassable 0", [](Writer& w) { w.creatureUnpassable(kRatId, 0); }, {}, {},
            [](const Creatures& c) { EXPECT_TRUE(c.rat->isPassable()); }},
        {"typing 2 is on", [](Writer& w) { w.creatureTyping(kRatId, 2); }, {}, {},
            [](const Creatures& c) { EXPECT_TRUE(c.rat->getTyping()); }},
        {"helpers of a known creature", [](Writer& w) { w.playerHelpers(kRatId, 5); }, {"onPlayerHelpersUpdate(5)"}},
        {"helpers of an unknown id", [](Writer& w) { w.playerHelpers(kUnknownId, 5); }, {}},
        {"an attached effect detached", [](Writer& w) { w.detachEffect(kRatId, 1); }, {}, {},
            [](const Creatures& c) { EXPECT_TRUE(c.rat->getAttachedEffects().empty()); },
            [](const Creatures& c) {
                // The row runs once for each profile, so id 1 may still be registered from the
                // previous run. Clearing lets the registration below succeed again.
                g_attachedEffects.clear();
                ASSERT_TRUE(g_attachedEffects.registerByThing(1, "glow", 1, ThingCategoryEffect));
                c.rat->attachEffect(g_attachedEffects.getById(1));
                // Without an effect attached beforehand, the empty list after the message would
                // prove nothing.
                ASSERT_EQ(c.rat->getAttachedEffects().size(), 1U);
            }},
    };
    runRows(rows);
    // The registered effects do not belong to the world, so leaveWorld() does not remove them.
    // They are cleared here to keep them out of later tests.
    g_attachedEffects.clear();
}

// 0x8E reads the mount part: with feature 12 the mount, and from 1281 its
// colours after it.
TEST_F(CreatureMessagesTest, anOutfitIsReadWithItsMount)
{
    // The values all differ from the rat's starting outfit and from each other, so that two fields
    // read in the wrong order would show.
    const Writer::OutfitFields look{.lookType = 1, .head = 5, .body = 6, .legs = 7, .feet = 8, .mount = 2};
    for (const GameProfile& named : GameProfiles::all()) {
        // Feature 12 is switched on for each profile, so that the message has its mount part in
        // the old ones as well.
        const GameProfile profile = named.with(Zmb::GameMounts);
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = enterWorld(profile);
        const std::string message = Writer(profile).creatureOutfit(kRatId, look).take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        // From 1281 the mount's colours are the last bytes, and no check below looks at them. That
        // they are read shows in this count alone.
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        ASSERT_EQ(outcome.events.size(), 1U);
        // rfind() with position 0 matches only at the very start, so this compares the callback's
        // name and leaves its arguments open.
        EXPECT_EQ(outcome.events[0].rfind("rat.onOutfitChange(", 0), 0U) << outcome.events[0];
        EXPECT_EQ(m_creatures->rat->getOutfit().getHead(), 5);
        EXPECT_EQ(m_creatures->rat->getOutfit().getMount(), 2);
    }
}

TEST_F(CreatureMessagesTest, theOldMarkShowsATimedSquareWhenTheScriptsShowFrames)
{
    // Builds a check for either outcome. The colour is compared only when a square is shown, since
    // a hidden one has no colour worth comparing.
    const auto square = [](bool shown) {
        return [shown](const Creatures& c) {
            EXPECT_EQ(c.rat->isTimedSquareVisible(), shown);
            if (shown) {
                EXPECT_EQ(c.rat->getTimedSquareColor(), Color::from8bit(9));
            }
        };
    };
    // Only a plain false from the script hides the square. A missing function, the number 0 and a
    // function that returns nothing all let it show. The knight is a player, so
    // shouldShowPvpFrames decides for him, not shouldShowCombatFrames.
    const CreatureMessageCase rows[] = {
        {"no function", [](Writer& w) { w.creatureMark(kRatId, 9); }, {}, {}, square(true)},
        {"combat frames false", [](Writer& w) { w.creatureMark(kRatId, 9); }, {}, {}, square(false),
            [](const Creatures&) { run("g_game.shouldShowCombatFrames = function() return false end"); }},
        {"combat frames a number", [](Writer& w) { w.creatureMark(kRatId, 9); }, {}, {}, square(true),
            [](const Creatures&) { run("g_game.shouldShowCombatFrames = function() return 0 end"); }},
        {"combat frames nothing", [](Writer& w) { w.creatureMark(kRatId, 9); }, {}, {}, square(true),
            [](const Creatures&) { run("g_game.shouldShowCombatFrames = function() end"); }},
        // A player asks for the player frames.
        {"a player without pvp frames", [](Writer& w) { w.creatureMark(SyntheticCreatures::kKnightId, 9); }, {}, {},
            [](const Creatures& c) { EXPECT_FALSE(c.knight->isTimedSquareVisible()); },
            [](const Creatures&) { run("g_game.shouldShowPvpFrames = function() return false end"); }},
        {"an unknown id", [](Writer& w) { w.creatureMark(kUnknownId, 9); }, {}, {}, square(false)},
    };
    runRows(rows, profilesNamed({"old", "1098"}));
}

TEST_F(CreatureMessagesTest, framesAreAskedOfTheScriptsWithTheStackLeftAsFound)
{
    // One world serves all the rows here, because each row replaces the script function and
    // nothing else changes.
    enterWorld(GameProfiles::named("old"));
    struct Row
    {
        const char* script;
        bool shown;
    };
    // When the function returns several values the last one counts: true, 'x', false hides the
    // frames, and false, 1 shows them. A function that raises an error and a value that is no
    // function both count as showing.
    const Row rows[] = {
        {"g_game.shouldShowCombatFrames = nil", true},
        {"g_game.shouldShowCombatFrames = function() return true, 'x', false end", false},
        {"g_game.shouldShowCombatFrames = function() return false, 1 end", true},
        {"g_game.shouldShowCombatFrames = function() error('broken') end", true},
        {"g_game.shouldShowCombatFrames = 5", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        run(row.script);
        // The height is taken after the row's script has run, so the comparison covers
        // shouldShowFrames() alone.
        const int height = g_lua.stackSize();
        EXPECT_EQ(CreatureMessages::shouldShowFrames(m_creatures->rat), row.shown);
        // Extra return values and an error message must be taken off the Lua stack again, or each
        // question to the scripts would leave it a little higher.
        EXPECT_EQ(g_lua.stackSize(), height);
    }
    // Without a creature there is nothing to frame, so the answer is false although the function
    // set by the last row would let frames show.
    EXPECT_FALSE(CreatureMessages::shouldShowFrames(nullptr));
}

// The player stands west of the rat, the wolf north-west of the player:
// the effect draws toward the side that faces the player.
TEST_F(CreatureMessagesTest, theMarkEffectShowsOnTheAttackedCreatureTowardThePlayer)
{
    // Expects exactly one effect on the tile and compares its id and the pattern cell it draws.
    // The size is asserted first because the first element is read next.
    const auto effectOn = [](const Position& position, uint16_t id, std::pair<uint8_t, uint8_t> cell) {
        const std::vector<EffectPtr> effects = effectsAt(position);
        ASSERT_EQ(effects.size(), 1U);
        EXPECT_EQ(effects[0]->getId(), id);
        EXPECT_EQ(effects[0]->getDrawnPattern(), cell);
    };
    // Looks at both tiles, so an effect that landed on the other creature does not pass for none.
    const auto noEffect = [](const Creatures&) {
        EXPECT_TRUE(effectsAt(kRatPosition).empty());
        EXPECT_TRUE(effectsAt(SyntheticCreatures::kWolfPosition).empty());
    };
    // All the messages have type 3, and the value after it is the type that the row names: 1 gives
    // effect 304 and 4 gives effect 309, while 7 gives none. The rat, east of the player and in
    // his row, draws cell 2, 1; the wolf to the north-west draws 0, 0. The rat is already the
    // attacked creature, so the last row has to make the wolf one first.
    const CreatureMessageCase rows[] = {
        {"type 4 on the attacked rat", [](Writer& w) { w.creaturesMark(kRatId, 3, 4); }, {}, {},
            [&](const Creatures&) {
                effectOn(kRatPosition, 309, {2, 1});
            }},
        {"type 1 on the attacked rat", [](Writer& w) { w.creaturesMark(kRatId, 3, 1); }, {}, {},
            [&](const Creatures&) {
                effectOn(kRatPosition, 304, {2, 1});
            }},
        {"type 7", [](Writer& w) { w.creaturesMark(kRatId, 3, 7); }, {}, {}, noEffect},
        {"type 4 on the wolf, not attacked", [](Writer& w) { w.creaturesMark(SyntheticCreatures::kWolfId, 3, 4); }, {}, {}, noEffect},
        {"type 4 on the attacked wolf", [](Writer& w) { w.creaturesMark(SyntheticCreatures::kWolfId, 3, 4); }, {}, {},
            [&](const Creatures&) {
                effectOn(SyntheticCreatures::kWolfPosition, 309, {0, 0});
            },
            [](const Creatures& c) { g_game.setAttackingCreature(c.wolf); }},
    };
    runRows(rows);

    // Effect types that end before the effect show none.
    enterWorld(GameProfiles::named("old"));
    // With types up to 308, effect 309 does not exist while 304 does. The types are replaced after
    // enterWorld(), in the running world.
    SyntheticGameWorld::loadThingTypes(308);
    // The function is called directly, without a message, to see it decline an effect that has no
    // type.
    CreatureMessages::addCreatureMarkEffect(m_creatures->rat, 4);
    EXPECT_TRUE(effectsAt(kRatPosition).empty());
    CreatureMessages::addCreatureMarkEffect(m_creatures->rat, 1);
    // Exactly one effect: the second call added it, and the first had left nothing behind.
    EXPECT_EQ(effectsAt(kRatPosition).size(), 1U);
}

TEST_F(CreatureMessagesTest, creaturesMarksBeforeAndFromClientVersion1076)
{
    // Builds a check for a timed square of the given colour, which also demands that no static
    // square came with it.
    const auto timed = [](uint8_t colour) {
        return [colour](const Creatures& c) {
            EXPECT_TRUE(c.rat->isTimedSquareVisible());
            EXPECT_EQ(c.rat->getTimedSquareColor(), Color::from8bit(colour));
            EXPECT_FALSE(c.rat->isStaticSquareVisible());
        };
    };
    const auto nothingShown = [](const Creatures& c) {
        EXPECT_FALSE(c.rat->isTimedSquareVisible());
        EXPECT_FALSE(c.rat->isStaticSquareVisible());
    };
    // Puts up both squares before the message, so that a type meant to hide them has something to
    // hide.
    const auto bothShown = [](const Creatures& c) {
        c.rat->addTimedSquare(5);
        c.rat->showStaticSquare(Color::from8bit(6));
    };
    const auto framesOff = [](const Creatures&) { run("g_game.shouldShowCombatFrames = function() return false end"); };
    // The value byte follows the type only for types 1 and 3.
    const CreatureMessageCase below[] = {
        {"type 2 is its own value", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(2); }, {}, {}, timed(2)},
        {"type 1 with its value", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(1).u8(9); }, {}, {}, timed(9)},
        {"type 0 is a square too", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(0); }, {}, {},
            [](const Creatures& c) { EXPECT_EQ(c.rat->getTimedSquareColor(), Color::black); }},
        {"without frames", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(2); }, {}, {}, nothingShown, framesOff},
        {"an unknown id", [](Writer& w) { w.u8(0x93).u32(kUnknownId).u8(2); }, {}},
    };
    // From 1076 a value byte follows the type in each of these rows. Type 0 hides both squares, 2
    // sets the static square in the value's colour, and 1 and 5 set the timed one. Below that
    // version types 0 and 2 have no value and serve as the colour themselves. The bytes are
    // written one by one, so the rows do not depend on the writer's idea of the layout.
    const CreatureMessageCase from[] = {
        {"type 2, value 0: an opaque black static square", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(2).u8(0); }, {}, {},
            [](const Creatures& c) {
                // Value 0 is a colour here, not a request to hide: the square must be visible and
                // black.
                EXPECT_TRUE(c.rat->isStaticSquareVisible());
                EXPECT_EQ(c.rat->getStaticSquareColor(), Color::black);
                EXPECT_FALSE(c.rat->isTimedSquareVisible());
            }},
        {"type 2, value 9", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(2).u8(9); }, {}, {},
            [](const Creatures& c) { EXPECT_EQ(c.rat->getStaticSquareColor(), Color::from8bit(9)); }},
        {"type 0 hides both squares", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(0).u8(0); }, {}, {}, nothingShown, bothShown},
        {"type 0 hides them without frames", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(0).u8(0); }, {}, {}, nothingShown,
            [&](const Creatures& c) {
                // The squares are put up first and the frames then refused. They must still go,
                // since the refusal stops new squares and not the hiding of old ones.
                bothShown(c);
                framesOff(c);
            }},
        {"type 1: a timed square", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(1).u8(9); }, {}, {}, timed(9)},
        {"type 5: a timed square", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(5).u8(9); }, {}, {}, timed(9)},
        {"type 2 without frames", [](Writer& w) { w.u8(0x93).u32(kRatId).u8(2).u8(9); }, {}, {}, nothingShown, framesOff},
        {"an unknown id", [](Writer& w) { w.u8(0x93).u32(kUnknownId).u8(2).u8(9); }, {}},
    };
    // 1075 and 1076 are the two sides of the edge. 1000 is a further version below it, with the
    // same features.
    const GameProfile edgeBelow[] = {GameProfiles::named("old"), oldProfileAt("1000", 1000), oldProfileAt("1075", 1075)};
    runRows(below, edgeBelow);
    std::vector<GameProfile> edgeFrom = profilesNamed({"1098", "1281", "1412", "latest"});
    edgeFrom.push_back(oldProfileAt("1076", 1076));
    runRows(from, edgeFrom);

    // The writer's own form of the message agrees with the layout above.
    const GameProfile at1000 = oldProfileAt("1000", 1000);
    // At 1000 type 2 is written without a value and type 3 with one, and at 1076 type 2 gets its
    // value too. The tests that use creaturesMark() rest on these three comparisons.
    const GameProfile at1076 = oldProfileAt("1076", 1076);
    EXPECT_EQ(Writer(at1000).creaturesMark(kRatId, 2, 2).take(), Writer(at1000).u8(0x93).u32(kRatId).u8(2).take());
    EXPECT_EQ(Writer(at1000).creaturesMark(kRatId, 3, 4).take(), Writer(at1000).u8(0x93).u32(kRatId).u8(3).u8(4).take());
    EXPECT_EQ(Writer(at1076).creaturesMark(kRatId, 2, 0).take(), Writer(at1076).u8(0x93).u32(kRatId).u8(2).u8(0).take());
}

// Every field comes before any change: a message cut short ends in the
// handler and changes nothing.
TEST_F(CreatureMessagesTest, aShortMessageChangesNothing)
{
    // Only a name and the writing of the message: the expected result is the same for all the
    // rows, so it stands once in the loop.
    struct Row
    {
        const char* name;
        std::function<void(Writer&)> write;
    };
    // The values differ from what the rat starts with, so that a change made too early would show.
    // The mark uses type 1 because that type has a value byte both below and from 1076.
    const Row rows[] = {
        {"a move",
            [](Writer& w) {
                w.creatureMove(kRatId, {101, 101, 7});
            }},
        {"a speed", [](Writer& w) { w.creatureSpeed(kRatId, 250, 300); }},
        {"a vocation", [](Writer& w) { w.creatureVocation(kRatId, 3); }},
        {"icons",
            [](Writer& w) {
                // Two icons, so that the first is complete when the message breaks off in the
                // second. It must not be set on its own.
                w.creatureIconList(kRatId, {{1, 2, 3}, {4, 5, 6}});
            }},
        {"an outfit", [](Writer& w) { w.creatureOutfit(kRatId, {.lookType = 1, .head = 9}); }},
        {"a mark", [](Writer& w) { w.creaturesMark(kRatId, 1, 9); }},
    };
    for (const GameProfile& profile : GameProfiles::all()) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(profile.name) + ": " + row.name);
            DispatchHarness& harness = enterWorld(profile);
            Writer writer(profile);
            row.write(writer);
            std::string message = writer.take();
            // Takes off a single byte, the smallest possible cut: the handler has everything but
            // the end of the last field.
            message.pop_back();
            // No consumed count is checked, since the message cannot be read to its end.
            const DispatchOutcome outcome = harness.dispatch(message);
            EXPECT_EQ(outcome.events, Events{});
            // The failed read is reported in one line. Its text is left open here.
            EXPECT_EQ(outcome.log.size(), 1U);
            const CreaturePtr& rat = m_creatures->rat;
            EXPECT_TRUE(standsOn(rat, kRatPosition));
            // These are the values the rat is placed with: speed 220, vocation 0, no icons and
            // head colour 0. All the fields are checked for each row, so a message that changed a
            // different one would be noticed as well.
            EXPECT_EQ(rat->getSpeed(), 220);
            EXPECT_EQ(rat->getVocation(), 0);
            EXPECT_TRUE(rat->getIcons().empty());
            EXPECT_EQ(rat->getOutfit().getHead(), 0);
            EXPECT_FALSE(rat->isTimedSquareVisible());
        }
    }
}

} // namespace
