// A tile's stack: placement by priority and by server position, the
// overflow past max-things, the flag word, creatures dying and walking,
// effects admitted by their repeat window, and the walk and click answers.

#include "tiletest.h"

#include <client/version/gamefeature.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using tiletest::TestCreature;

// Builds small tiles from items with known ids, acts on them through the public calls and compares
// the stack, the flag word and the side lists of walking creatures, dying creatures and effects.
// stackOf turns a stack into a string that is easy to compare, and expectConsistent recounts what
// the tile keeps incrementally, so tests end with it after mixed insertions and removals. Version,
// features, clock and config are global switches, so a test sets those it depends on before the
// call that reads them.
class TileStackTest : public tiletest::TileTest
{
protected:
    // The stack as item ids, "c" for a creature.
    static std::string stackOf(const Tile& tile)
    {
        std::string out;
        for (const ThingPtr& thing : tile.getThings())
            out += (out.empty() ? "" : " ") + (thing->isCreature() ? std::string("c") : std::to_string(thing->getId()));
        return out;
    }

    // Every invariant of the stack, checked against a recount.
    static void expectConsistent(const Tile& tile)
    {
        // Effects are not part of this recount, so a tile whose effects have added light or
        // displacement bits would not compare equal; call it on tiles without effects.
        const ThingList& things = tile.getThings();
        // -1 is what the tile reports for both indices when no creature is in the stack.
        int first = -1;
        int last = -1;
        int elevated = 0;
        for (size_t i = 0; i < things.size(); ++i) {
            // A fatal failure here returns from this helper, not from the test, so a caller that
            // must stop needs ASSERT_NO_FATAL_FAILURE around the call.
            ASSERT_EQ(things[i]->getStackPos(), static_cast<int>(i));
            if (things[i]->isCreature()) {
                first = first == -1 ? static_cast<int>(i) : first;
                last = static_cast<int>(i);
            }
            if (things[i]->isItem() && things[i]->getThingType()->hasElevation())
                ++elevated;
        }
        EXPECT_EQ(tile.getFirstCreatureIndex(), first);
        EXPECT_EQ(tile.getLastCreatureIndex(), last);
        EXPECT_EQ(tile.getElevatedCount(), elevated);
        // A scratch tile receives the flags alone, through applyThingFlags; nothing is inserted,
        // so the things keep their stack positions and their owner.
        Tile recount(tile.getPosition());
        for (const ThingPtr& thing : things) {
            recount.applyThingFlags(thing);
        }
        // Walking creatures sit outside the stack yet set HasCreature, so without them the recount
        // would lack that bit.
        for (const ThingPtr& walker : tile.getWalkingCreatures())
            recount.applyThingFlags(walker);
        // NOTE: AboveElevation depends on the order things arrived in (it is
        // set by whatever is added while an elevated item is there), so a
        // recount in stack order may differ in that bit alone.
        EXPECT_EQ(tile.getFlags() & ~Tile::AboveElevation, recount.getFlags() & ~Tile::AboveElevation);
        // One more than the maximum is legal, because a thing is pushed out by the insertion after
        // that: with a maximum of 12 the stack may stay at 13.
        EXPECT_LE(things.size(), static_cast<size_t>(g_gameConfig.getMaxThings()) + 1);
    }
};

TEST_F(TileStackTest, EveryInsertionOrderGivesThePriorityOrderWithCommonItemsNewestFirst)
{
    // Items by id; 0 stands for the creature. The two common items keep
    // their relative order of addition in every row.
    const std::vector<std::vector<uint16_t>> orders = {
        {tiletest::Ground, tiletest::Border, tiletest::Bottom, tiletest::Top, 0, tiletest::Common, tiletest::Elevated},
        {tiletest::Common, tiletest::Elevated, 0, tiletest::Top, tiletest::Bottom, tiletest::Border, tiletest::Ground},
        {tiletest::Top, tiletest::Common, tiletest::Ground, 0, tiletest::Elevated, tiletest::Border, tiletest::Bottom},
        {0, tiletest::Bottom, tiletest::Common, tiletest::Border, tiletest::Elevated, tiletest::Ground, tiletest::Top},
    };
    for (const auto& order : orders) {
        // A new tile for every row, so the arrival order is the one thing that changes.
        const TilePtr square = tile();
        for (const uint16_t id : order)
            square->addThing(id == 0 ? ThingPtr(creature()) : ThingPtr(item(id)), -1);
        SCOPED_TRACE(stackOf(*square));
        // Ground, border, bottom, top, creature, then common items. 105 comes before 104 because
        // it arrived later in every row.
        EXPECT_EQ(stackOf(*square), "100 101 102 103 c 105 104");
        for (int i = 0; i < square->getThingCount(); ++i) {
            EXPECT_EQ(square->getThingStackPos(square->getThing(i)), i);
            // A thing takes the position of the tile it is added to.
            EXPECT_EQ(square->getThing(i)->getPosition(), square->getPosition());
        }
        expectConsistent(*square);
    }
}

TEST_F(TileStackTest, PlacementByServerPositionAndByTheCreatureRuleOfTheVersion)
{
    struct Case
    {
        const char* name;
        uint16_t clientVersion;
        int stackPos;
        // Where the marked common item (ColouredCommon) or second creature lands.
        int expectedIndex;
        bool secondCreature;
    };
    // The item rows start from ground, border, elevated, common at 0 to 3. By priority the marked
    // item goes to 2, the front of the common items; after its equals, or with a position past the
    // end, it goes to 4. The creature rows start from ground, creature, common, so the second
    // creature lands at 1 or 2.
    const Case cases[] = {
        {"853: a creature goes in front of its equals", 853, -1, 1, true},
        {"854: a creature goes after its equals", 854, -1, 2, true},
        {"853 with -2: after its equals", 853, -2, 2, true},
        {"a common item goes in front of the common items", 1100, -1, 2, false},
        {"-2: a common item goes after the common items", 1100, -2, 4, false},
        {"255 is the priority rule", 1100, 255, 2, false},
        {"any negative is the priority rule", 1100, -70000, 2, false},
        {"3 on a stack of 2 lands at 2", 1100, 3, 2, false},
        {"a huge position lands at the top", 1100, std::numeric_limits<int>::max(), 4, false},
        {"an explicit position below the ground", 1100, 0, 0, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The creature rule depends on the version at the time of addThing, so it has to be set
        // before the tile is filled.
        g_game.setClientVersion(row.clientVersion);
        const TilePtr square = tile();
        square->addThing(item(tiletest::Ground), -1);
        if (row.secondCreature) {
            square->addThing(creature(), -1);
            // A common item behind the first creature makes index 2 mean "after the creature,
            // before the items" and not just the end of the stack.
            square->addThing(item(tiletest::Common), -1);
            const auto second = creature();
            square->addThing(second, row.stackPos);
            EXPECT_EQ(square->getThingStackPos(second), row.expectedIndex);
        } else {
            square->addThing(item(tiletest::Border), -1);
            // The row with position 3 needs a stack of two, so that 3 lies past the end and is cut
            // to 2; with four things it would be a valid index.
            if (row.stackPos != 3) {
                square->addThing(item(tiletest::Common), -1);
                square->addThing(item(tiletest::Elevated), -1);
            }
            const ItemPtr marked = item(tiletest::ColouredCommon);
            square->addThing(marked, row.stackPos);
            EXPECT_EQ(square->getThingStackPos(marked), row.expectedIndex);
        }
        expectConsistent(*square);
    }
}

TEST_F(TileStackTest, SplashesCountAsGroundUpToVersion800)
{
    for (const uint16_t version : {800, 810}) {
        SCOPED_TRACE(version);
        g_game.setClientVersion(version);
        const TilePtr square = tile();
        square->addThing(item(tiletest::Border), -1);
        const ItemPtr splash = item(tiletest::Splash);
        square->addThing(splash, -1);
        // The border holds index 0 first. As ground the splash goes in front of it, at 0;
        // otherwise it goes behind, at 1.
        EXPECT_EQ(square->getThingStackPos(splash), version == 800 ? 0 : 1);
    }
}

TEST_F(TileStackTest, TheStackHoldsMaxThingsPlusOneAndTheOverflowIsRenumbered)
{
    // Without this switch the script callbacks do not run and both counters would stay at 0.
    g_game.enableTileThingLuaCallback(true);
    const TilePtr square = tile();
    setGlobal("square", square);
    run("added, removed = 0, 0\n"
        "square.onAddThing = function() added = added + 1 end\n"
        "square.onRemoveThing = function() removed = removed + 1 end");

    square->addThing(item(tiletest::Ground), -1);
    // The ground plus eleven common items make 12.
    for (int i = 1; i < 12; ++i)
        square->addThing(item(tiletest::Common), -1);
    ASSERT_EQ(square->getThingCount(), 12);
    const ItemPtr thirteenth = item(tiletest::Common);
    square->addThing(thirteenth, -1);
    EXPECT_EQ(square->getThingCount(), 13) << "a 13th thing on 12 removes nothing";
    EXPECT_EQ(text("removed"), "0");

    // Placed on top (index 13), it moves down to 12 when 12 goes.
    const ThingPtr atTwelve = square->getThing(12);
    const ItemPtr onTop = item(tiletest::Common);
    // Index 13 is the end of a stack of 13, so it is appended and makes 14. The thing at 12 is
    // then removed, and the new one slides from 13 to 12.
    square->addThing(onTop, 13);
    EXPECT_EQ(square->getThingCount(), 13);
    EXPECT_EQ(square->getThingStackPos(atTwelve), -1);
    EXPECT_EQ(atTwelve->getStackPos(), -1) << "255 off the tile";
    EXPECT_EQ(square->getThingStackPos(onTop), 12);
    EXPECT_EQ(onTop->getStackPos(), 12);
    // Ground, eleven common items, the thirteenth and onTop: 1 + 11 + 1 + 1 = 14.
    EXPECT_EQ(text("added"), "14");
    EXPECT_EQ(text("removed"), "1");

    // Placed at 12, it is itself the thing pushed out: never announced.
    const ItemPtr pushedOut = item(tiletest::Common);
    // Inserting at 12 moves onTop to 13; the thing removed at 12 is then the new one, and onTop
    // returns to 12. The item must come out with neither a stack position nor a map position, as
    // if it had not been added.
    square->addThing(pushedOut, 12);
    EXPECT_EQ(square->getThingStackPos(pushedOut), -1);
    EXPECT_FALSE(pushedOut->getPosition().isValid());
    EXPECT_EQ(text("added"), "14");
    EXPECT_EQ(square->getThing(12), onTop);
    expectConsistent(*square);
}

TEST_F(TileStackTest, TheFlagWordOfEachThingKind)
{
    struct Case
    {
        const char* name;
        uint16_t id;
        uint32_t flags;
    };
    // The word of a one-square thing without special attributes: no bit at all.
    const uint32_t single = 0;
    // Some bits come in groups. NotSingleDimension accompanies elevation and displacement as well
    // as size, and LargeItem is set for 2 x 2 but not for 3 x 1, which gets WidthAbove2 instead.
    const Case cases[] = {
        {"ground", tiletest::Ground, single},
        {"single border", tiletest::Border, Tile::SingleGroundBorder},
        {"large border", tiletest::LargeBorder,
            Tile::LargeGroundBorder | Tile::NotSingleDimension | Tile::HeightAbove1 | Tile::WidthAbove1 | Tile::LargeItem},
        {"on bottom", tiletest::Bottom, Tile::HasOnBottom},
        {"hooks", tiletest::HookBottom, Tile::HasOnBottom | Tile::HookSouth | Tile::HookEast},
        {"on top", tiletest::Top, Tile::HasOnTop},
        {"common", tiletest::Common, Tile::HasCommonItem},
        {"elevated", tiletest::Elevated, Tile::HasCommonItem | Tile::NotSingleDimension},
        {"wall", tiletest::Wall, Tile::HasCommonItem | Tile::NotWalkable | Tile::NotPathable | Tile::BlockProjectile},
        {"2 x 2", tiletest::LargeCommon, Tile::HasCommonItem | Tile::NotSingleDimension | Tile::HeightAbove1 | Tile::WidthAbove1 | Tile::LargeItem},
        {"3 x 1", tiletest::WideCommon, Tile::HasCommonItem | Tile::NotSingleDimension | Tile::WidthAbove1 | Tile::WidthAbove2},
        {"ignore look", tiletest::IgnoreLookItem, Tile::HasCommonItem | Tile::IgnoreLook},
        {"light", tiletest::LightItem, Tile::HasCommonItem | Tile::HasLight},
        {"lying corpse", tiletest::Corpse, Tile::HasCommonItem | Tile::LyingCorpse},
        {"full ground", tiletest::FullGroundItem, Tile::FullGround},
        {"displacement", tiletest::DisplacedCommon, Tile::HasCommonItem | Tile::HasDisplacement | Tile::NotSingleDimension},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = tile();
        square->addThing(item(row.id), -1);
        // Compared as a whole word, so an unexpected extra bit fails just as a missing one does.
        EXPECT_EQ(square->getFlags(), row.flags);
    }

    const TilePtr withCreature = tile();
    withCreature->addThing(creature(), -1);
    EXPECT_EQ(withCreature->getFlags(), Tile::HasCreature);

    // Feature 81 keeps lying corpses unmarked.
    g_game.enableFeature(Zmb::GameNoLyingCorpseFlag);
    const TilePtr corpse = tile();
    corpse->addThing(item(tiletest::Corpse), -1);
    EXPECT_EQ(corpse->getFlags(), Tile::HasCommonItem);
    // The checks above are EXPECTs, which do not leave the test, so a mismatch does not keep the
    // feature from being switched off again.
    g_game.disableFeature(Zmb::GameNoLyingCorpseFlag);
}

TEST_F(TileStackTest, AboveElevationIsSetByThingsAddedOverAnElevatedOne)
{
    const TilePtr square = tile();
    square->addThing(item(tiletest::Elevated), -1);
    EXPECT_FALSE(square->hasFlag(Tile::AboveElevation)) << "tested before the thing is counted";
    // The common item goes to index 0, in front of the elevated one, and still sets the bit: what
    // counts is that an elevated thing was already on the tile, not which of them has the higher
    // index.
    square->addThing(item(tiletest::Common), -1);
    EXPECT_TRUE(square->hasFlag(Tile::AboveElevation));
}

TEST_F(TileStackTest, EffectsGiveOnlyLightAndDisplacementUntilTheNextRecount)
{
    g_things.getThingType(1, ThingCategoryEffect)->setFlag(ThingFlagLight, true);
    g_things.getThingType(1, ThingCategoryEffect)->setFlag(ThingFlagDisplacement, true);
    // Set to show what is not taken over: the effect's type blocks walking, yet the tile stays
    // walkable and gets no NotWalkable bit.
    g_things.getThingType(1, ThingCategoryEffect)->setFlag(ThingFlagNotWalkable, true);
    const TilePtr square = tile();
    square->addThing(item(tiletest::Ground), -1);
    const EffectPtr shining = effect(1);
    // The 5 has no bearing on the stack, since an effect goes into its own list.
    square->addThing(shining, 5);
    EXPECT_EQ(square->getFlags(), Tile::HasLight | Tile::HasDisplacement);
    EXPECT_EQ(square->getThingCount(), 1) << "effects are not in the stack";
    EXPECT_EQ(square->getEffects().size(), 1u);
    EXPECT_TRUE(square->isWalkable());
    EXPECT_TRUE(square->removeThing(shining));
    EXPECT_EQ(square->getFlags(), Tile::HasLight | Tile::HasDisplacement) << "a removed effect leaves its bits";
    // Rebuilds the word from what is on the tile now; the ground alone contributes nothing, so it
    // becomes 0.
    square->recomputeFlags();
    EXPECT_EQ(square->getFlags(), 0u);
    // The effect is already gone, so a second removal reports false.
    EXPECT_FALSE(square->removeThing(shining));
}

TEST_F(TileStackTest, ElevationCountsAndTheDrawElevationCap)
{
    const TilePtr square = tile();
    const ItemPtr first = item(tiletest::Elevated);
    square->addThing(item(tiletest::Ground), -1);
    square->addThing(first, -1);
    square->addThing(item(tiletest::Elevated), -1);
    EXPECT_TRUE(square->hasElevation(2));
    // Two elevated items at 10 apiece. A third would make 30, which the cap cuts to 24 below.
    EXPECT_EQ(square->getDrawElevation(), 20);
    square->addThing(item(tiletest::Elevated), -1);
    EXPECT_EQ(square->getDrawElevation(), 24) << "capped at max-elevation";

    square->removeThing(first);
    // The sum is formed from the items still there, 2 x 10, and not by subtracting from the capped
    // 24, which would give 14.
    EXPECT_EQ(square->getDrawElevation(), 20);
    // Index 1 is the first thing after the ground, one of the two remaining elevated items.
    square->removeThing(square->getThing(1));
    EXPECT_FALSE(square->hasElevation(2));
    EXPECT_TRUE(square->hasElevation(1));
    const auto walker = creature();
    square->addWalkingCreature(walker);
    square->removeWalkingCreature(walker);
    // A creature walking across must leave the count of elevated items as it was, neither cleared
    // nor counted twice.
    EXPECT_EQ(square->getElevatedCount(), 1);
}

TEST_F(TileStackTest, DeadCreaturesDieOnTheTileUnlessTheSwitchIsOffTheyLiveOrAreTheLocalPlayer)
{
    struct Case
    {
        const char* name;
        TestCreature::Kind kind;
        uint8_t health;
        bool deathAnimation;
        bool dies;
    };
    // The three rows that do not die differ from the dead monster in one respect: the switch, the
    // health or the kind.
    const Case cases[] = {
        {"dead monster", TestCreature::Kind::Monster, 0, true, true},
        {"dead player", TestCreature::Kind::Player, 0, true, true},
        {"switch off", TestCreature::Kind::Monster, 0, false, false},
        {"alive", TestCreature::Kind::Monster, 1, true, false},
        {"the local player", TestCreature::Kind::LocalPlayer, 0, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Written for every row, because the config is global and the row before may have left it
        // the other way.
        g_gameConfig.setShowDeathAnimation(row.deathAnimation);
        const TilePtr square = tile();
        const auto body = creature(row.kind);
        body->health = row.health;
        square->addThing(body, -1);
        // Death is decided on removal, so health and switch must be in place by now. The body
        // leaves the stack in all rows; only the dying list differs.
        ASSERT_TRUE(square->removeThing(body));
        EXPECT_EQ(body->deaths, row.dies ? 1 : 0);
        EXPECT_EQ(square->getDyingCreatures().size(), row.dies ? 1u : 0u);
        // A dying creature no longer counts as a creature on the tile.
        EXPECT_FALSE(square->hasCreatures());
        EXPECT_EQ(body->getStackPos(), -1);
    }
}

TEST_F(TileStackTest, CreatureIndicesBoundTheCreaturesThroughInsertionsAndRemovals)
{
    // Under 853 the newer creature goes in front, which makes the stack order of the two differ
    // from their order of arrival.
    g_game.setClientVersion(853);
    const TilePtr square = tile();
    const auto first = creature();
    const auto second = creature();
    square->addThing(item(tiletest::Common), -1);
    square->addThing(first, -1);
    square->addThing(second, -1);
    // Added last so that it enters at 0 and shifts the creatures from 0 and 1 to 1 and 2; the
    // stored indices must follow.
    square->addThing(item(tiletest::Ground), -1);
    EXPECT_EQ(stackOf(*square), "100 c c 104");
    EXPECT_EQ(square->getFirstCreatureIndex(), 1);
    EXPECT_EQ(square->getLastCreatureIndex(), 2);
    // getCreatures follows the stack from its low index upwards, while appendCreaturesTopDown
    // below gives the reverse.
    EXPECT_EQ(square->getCreatures(), (ThingList{second, first}));
    ThingList topDown;
    square->appendCreaturesTopDown(topDown);
    EXPECT_EQ(topDown, (ThingList{first, second}));
    // Removing the one at index 1 moves the other down to 1, so both bounds meet there.
    square->removeThing(second);
    EXPECT_EQ(square->getFirstCreatureIndex(), 1);
    EXPECT_EQ(square->getLastCreatureIndex(), 1);
    expectConsistent(*square);
}

TEST_F(TileStackTest, WalkingCreaturesSetTheCreatureBitButAreNotInTheStack)
{
    const TilePtr square = tile();
    square->addThing(item(tiletest::Ground), -1);
    const auto walker = creature();
    square->addWalkingCreature(walker);
    EXPECT_TRUE(square->hasCreatures());
    EXPECT_TRUE(square->getCreatures().empty());
    EXPECT_TRUE(square->isWalkable()) << "walking creatures are not examined";

    // Clears the stack and the flag word but keeps the walking list, so list and HasCreature bit
    // disagree until recomputeFlags.
    square->clean();
    EXPECT_EQ(square->getWalkingCreatures(), ThingList{walker});
    EXPECT_FALSE(square->hasCreatures()) << "until the next flag update";
    EXPECT_TRUE(square->isEmpty());
    square->recomputeFlags();
    EXPECT_TRUE(square->hasCreatures());
    // Removing a walker updates the flags itself; no separate recomputeFlags is needed for the bit
    // to go.
    square->removeWalkingCreature(walker);
    EXPECT_FALSE(square->hasCreatures());
}

TEST_F(TileStackTest, WalkabilityOfGroundsWallsAndCreatures)
{
    struct Case
    {
        const char* name;
        bool ground;
        bool wall;
        TestCreature::Kind kind;
        bool passable;
        bool invisible;
        bool withCreature;
        // The answer with creatures counted, isWalkable(false). The next field is the answer of
        // isWalkable(true), where ground and walls still decide.
        bool walkable;
        bool ignoringCreatures;
    };
    using Kind = TestCreature::Kind;
    // Invisibility lets others through for a monster but not for a player, and a player needs
    // passable for that. The creature fields have no effect in rows without a creature.
    const Case cases[] = {
        {"bare ground", true, false, Kind::Monster, false, false, false, true, true},
        {"no ground", false, false, Kind::Monster, false, false, false, false, false},
        {"a wall", true, true, Kind::Monster, false, false, false, false, false},
        {"a monster", true, false, Kind::Monster, false, false, true, false, true},
        {"an invisible monster", true, false, Kind::Monster, false, true, true, true, true},
        {"an invisible player", true, false, Kind::Player, false, true, true, false, true},
        {"a passable player", true, false, Kind::Player, true, false, true, true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = tile();
        if (row.ground)
            square->addThing(item(tiletest::Ground), -1);
        if (row.wall)
            square->addThing(item(tiletest::Wall), -1);
        if (row.withCreature) {
            const auto body = creature(row.kind);
            body->passable = row.passable;
            body->invisible = row.invisible;
            square->addThing(body, -1);
        }
        EXPECT_EQ(square->isWalkable(false), row.walkable);
        EXPECT_EQ(square->isWalkable(true), row.ignoringCreatures);
    }
}

TEST_F(TileStackTest, ClickableSpeedMinimapColourAndFloorChange)
{
    // An empty tile answers with defaults: speed 100 and colour 255, where the ground used below
    // gives 150 and 10.
    const TilePtr empty = tile();
    EXPECT_FALSE(empty->isClickable());
    EXPECT_EQ(empty->getGroundSpeed(), 100);
    EXPECT_EQ(empty->getMinimapColorByte(), 255);
    EXPECT_FALSE(empty->hasFloorChange());

    const TilePtr square = tile();
    square->addThing(item(tiletest::Ground), -1);
    EXPECT_TRUE(square->isClickable());
    EXPECT_EQ(square->getGroundSpeed(), 150);
    EXPECT_EQ(square->getMinimapColorByte(), 10);
    square->addThing(item(tiletest::Bottom), -1);
    square->addThing(item(tiletest::ColouredCommon), -1);
    square->addThing(creature(), -1);
    // The bottom item overrides the ground's colour, so 10 becomes 20.
    EXPECT_EQ(square->getMinimapColorByte(), 20) << "common items and creatures are skipped";
    square->addThing(item(tiletest::Stairs), -1);
    EXPECT_TRUE(square->hasFloorChange());

    // An ignore-look thing seen before any ground or bottom thing makes the
    // tile unclickable.
    const TilePtr hidden = tile();
    // The explicit positions are needed: by priority the bottom item would go in front of this
    // common item and would be seen first.
    hidden->addThing(item(tiletest::IgnoreLookItem), 0);
    hidden->addThing(item(tiletest::Bottom), 1);
    EXPECT_FALSE(hidden->isClickable());
    const TilePtr bottomOnly = tile();
    bottomOnly->addThing(item(tiletest::Bottom), -1);
    EXPECT_TRUE(bottomOnly->isClickable());
}

TEST_F(TileStackTest, RepeatedEffectsWaitForTheirWindowAndStartDelayed)
{
    struct Case
    {
        const char* name;
        bool optimize;
        uint32_t firstId;
        int64_t laterBy;
        size_t effects;
        uint16_t delay;
    };
    // Three phases of 75 ms: the window is one phase, the duration 225 ms,
    // so a third of it has passed once the window has.
    const Case cases[] = {
        {"same id within the window", false, 1, 75, 1, 0},
        {"same id after the window: a third has passed", false, 1, 76, 2, 0},
        {"optimised: two thirds, less the time passed", true, 1, 76, 2, 150 - 76},
        {"another id is not compared", false, 2, 10, 2, 0},
        {"optimised: any drawable effect, two thirds", true, 2, 100, 2, 150 - 100},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_app.forceEffectOptimization(row.optimize);
        // The clock is set before the first effect is made and moved before the second, so the
        // time between them is exactly laterBy.
        setNow(10'000);
        const TilePtr square = tile();
        const EffectPtr first = effect(row.firstId);
        square->addThing(first, -1);
        setNow(10'000 + row.laterBy);
        const EffectPtr second = effect(1);
        square->addThing(second, -1);
        EXPECT_EQ(square->getEffects().size(), row.effects);
        // A refused effect is not in the list, so it has no place or delay to check.
        if (row.effects == 2) {
            EXPECT_EQ(square->getEffects().front(), second) << "others go in front";
            EXPECT_EQ(second->getDelay(), row.delay);
        }
    }
}

TEST_F(TileStackTest, OptimisationHidesNarrowerOlderEffectsAndTopEffectsGoLast)
{
    g_app.forceEffectOptimization(true);
    const TilePtr square = tile();
    const EffectPtr small = effect(1);
    square->addThing(small, -1);
    const EffectPtr large = effect(tiletest::kLargeEffect);
    // Added at the same moment as the small one. The wider effect hides it, and a hidden effect no
    // longer makes newcomers wait.
    square->addThing(large, -1);
    EXPECT_FALSE(small->isDrawable());
    EXPECT_EQ(square->getEffects().size(), 2u) << "the hidden one is passed over, not compared";

    // Far past the durations of the earlier effects, so the top effect is admitted whatever the
    // window says.
    setNow(20'000);
    const EffectPtr top = effect(tiletest::kTopEffect);
    square->addThing(top, -1);
    EXPECT_EQ(square->getEffects().back(), top);
}

TEST_F(TileStackTest, CallbacksRunOnlyWithTheSwitchAndNeverForEffects)
{
    const TilePtr square = tile();
    setGlobal("square", square);
    run("events = {}\n"
        "square.onAddThing = function(t, thing) events[#events + 1] = 'add ' .. thing:getId() end\n"
        "square.onRemoveThing = function(t, thing) events[#events + 1] = 'remove ' .. thing:getId() end");

    const ItemPtr ground = item(tiletest::Ground);
    square->addThing(ground, -1);
    square->removeThing(ground);
    // Handlers are set but the switch is off, so neither the addition nor the removal reached the
    // script.
    EXPECT_EQ(text("#events"), "0");

    g_game.enableTileThingLuaCallback(true);
    square->addThing(ground, -1);
    const EffectPtr sparkle = effect(1);
    square->addThing(sparkle, -1);
    square->removeThing(sparkle);
    square->addThing(item(tiletest::Common), -1);
    // clean announces what it removes in stack order, ground 100 before common 104. The effect
    // added and removed in between leaves no entry.
    square->clean();
    EXPECT_EQ(text("table.concat(events, ',')"), "add 100,add 104,remove 100,remove 104");
}

TEST_F(TileStackTest, SeededRandomAddsRemovesAndCleansKeepEveryInvariant)
{
    // A fixed seed, with plain remainders instead of library distributions, whose results may
    // differ between implementations, so a failing step number can be reproduced.
    std::mt19937 random(63);
    const std::vector<uint16_t> ids = {tiletest::Ground, tiletest::Border, tiletest::Bottom, tiletest::Top, tiletest::Common,
        tiletest::Elevated, tiletest::Wall, tiletest::LargeCommon, tiletest::HookBottom, tiletest::IgnoreLookItem, tiletest::Corpse};
    // Covers both priority rules, other negatives, 255, valid indices, the limit at 12 and 13, and
    // positions far past the end.
    const int serverPositions[] = {-2, -1, 255, 0, 1, 3, 7, 12, 13, 40, -300, 1 << 20};
    g_gameConfig.setShowDeathAnimation(true);
    const TilePtr square = tile();
    std::vector<std::shared_ptr<TestCreature>> walkers;
    for (int step = 0; step < 10'000; ++step) {
        const int action = static_cast<int>(random() % 100);
        // 60 in 100 steps add and 32 remove, so the stack grows to its limit and the overflow path
        // is used often.
        if (action < 60) {
            ThingPtr thing;
            if (random() % 5 == 0) {
                const auto body = creature(random() % 2 ? TestCreature::Kind::Monster : TestCreature::Kind::Player);
                // About a third of the creatures are dead, so removals also go through the dying
                // list.
                body->health = static_cast<uint8_t>(random() % 3 == 0 ? 0 : 50);
                thing = body;
            } else {
                thing = item(ids[random() % ids.size()]);
            }
            square->addThing(thing, serverPositions[random() % std::size(serverPositions)]);
        } else if (action < 92) {
            // The index runs from -1 to 14 while a full stack has 0 to 12, so removeThing is also
            // handed the result of a lookup outside the stack.
            square->removeThing(square->getThing(static_cast<int>(random() % 16) - 1));
        } else if (action < 96) {
            const auto walker = creature();
            walkers.push_back(walker);
            square->addWalkingCreature(walker);
        } else if (action < 98 && !walkers.empty()) {
            square->removeWalkingCreature(walkers.back());
            walkers.pop_back();
        } else {
            square->clean();
            // clean drops the HasCreature bit while walkers remain; without this the recount,
            // which includes them, would differ.
            square->recomputeFlags();
        }
        ASSERT_NO_FATAL_FAILURE(expectConsistent(*square)) << "step " << step;
        // The EXPECTs in the helper do not stop anything, so this ends the run at the first bad
        // step instead of repeating the failure thousands of times.
        if (HasFailure())
            FAIL() << "step " << step;
    }
}

TEST_F(TileStackTest, ScriptsBuildAStackInOrder)
{
    const TilePtr square = tile();
    setGlobal("theTile", square);
    run("g_game.enableTileThingLuaCallback(true)\n"
        "adds = 0\n"
        "theTile.onAddThing = function() adds = adds + 1 end\n"
        "ground, top, common = Item.create(100), Item.create(103), Item.create(104)\n");
    setGlobal("walker", creature());
    // Added in the reverse of the priority order, so the sorted result cannot come from arrival
    // order. Lua lists start at 1 and stack positions at 0, hence i - 1.
    run("theTile:addThing(common, -1) theTile:addThing(walker, -1) theTile:addThing(top, -1) theTile:addThing(ground, -1)\n"
        "ok = true\n"
        "for i, thing in ipairs(theTile:getThings()) do ok = ok and theTile:getThingStackPos(thing) == i - 1 end");
    EXPECT_EQ(text("ok"), "true");
    EXPECT_EQ(text("theTile:getThings()[1] == ground and theTile:getThings()[2] == top and theTile:getThings()[4] == common"), "true");
    // true leaves creatures out of the question; the walker is on the tile.
    EXPECT_EQ(text("theTile:isWalkable(true)"), "true");
    EXPECT_EQ(text("adds"), "4");
    EXPECT_EQ(text("theTile:getThingCount()"), "4");
    EXPECT_EQ(text("#theTile:getCreatures()"), "1");
    EXPECT_EQ(text("theTile:getGround() == ground"), "true");
    EXPECT_EQ(text("theTile:getPosition().x"), "100");
    EXPECT_EQ(text("theTile:removeThing(top)"), "true");
    // Three things are left, so index 7 is past the end and the script gets nil, not an error.
    EXPECT_EQ(text("theTile:getThing(7)"), "nil");
}

} // namespace
