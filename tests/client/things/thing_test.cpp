// What every kind of thing shares: stack priorities and positions, the
// container position, the pulsing mark and highlight, the grow-in scale and
// the answers taken from the thing's type.

#include "thingstest.h"

#include <client/things/container.h>
#include <client/things/item.h>
#include <client/things/sessionstate.h>
#include <framework/core/stats.h>
#include <framework/lua/luabinder.h>

#include <support/logcapture.h>

namespace {

// Creates single things, mostly item 100, changes a flag, position, mark, scale or the clock, and
// reads the answer back. The state behind the answers is global: g_things holds the types, g_game
// the client version, g_sessionState the containers and g_clock the time. The base fixture reads
// the types anew and sets version 1100 and 1000 ms before each case, so flags put on a type last
// no longer than their case. Cases that need other types replace them through readTypes before
// creating items.
class ThingTest : public thingstest::ThingsTest
{
protected:
    void TearDown() override
    {
        // The session state outlives a case. A container left under id 3 would become the parent
        // of the scripts' item at y = 0x43, which is expected to have none.
        g_sessionState.setContainer(3, nullptr);
        ThingsTest::TearDown();
    }

    // Item 100 with the type flags given; its type is the fixture's own.
    static ItemPtr itemWithFlags(std::initializer_list<ThingFlag> flags)
    {
        ThingType* type = g_things.getThingTypePtr(100, ThingCategoryItem);
        for (const ThingFlag flag : flags)
            type->setFlag(flag, true);
        return Item::create(100);
    }
};

// A thing that counts its position changes.
class PositionCountingThing : public Thing
{
public:
    // A null type is enough here, because the case only moves the thing.
    ThingType* getThingType() const override { return nullptr; }
    void onPositionChange(const Position& newPosition, const Position& oldPosition) override
    {
        // Stored as new position first, old position second, the order the expectation uses.
        changes.emplace_back(newPosition, oldPosition);
    }
    std::vector<std::pair<Position, Position>> changes;
};

TEST_F(ThingTest, StackPriorityByTypeAndVersion)
{
    struct Case
    {
        const char* name;
        std::vector<ThingFlag> flags;
        uint16_t version;
        int priority;
    };
    const Case cases[] = {
        {"ground", {ThingFlagGround}, 1100, 0},
        {"ground border", {ThingFlagGroundBorder}, 1100, 1},
        {"on bottom", {ThingFlagOnBottom}, 1100, 2},
        {"on top", {ThingFlagOnTop}, 1100, 3},
        {"common", {}, 1100, 5},
        {"splash up to 800", {ThingFlagSplash}, 800, 0},
        {"splash from 801", {ThingFlagSplash}, 801, 5},
        {"splash on top from 801", {ThingFlagSplash, ThingFlagOnTop}, 801, 3},
        {"ground before on top", {ThingFlagGround, ThingFlagOnTop}, 1100, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Reading the types again clears the flags of the row before. Otherwise the "on top" row
        // would still carry the ground flag and get 0 instead of 3, as the last row shows.
        readTypes(DatWriter(DatLayout{.clientVersion = 1100}).item(DatRecord().group(DatGroup{})));
        // Only the version the game reports varies; the dat is written and read in the 1100 layout
        // for each row.
        g_game.setClientVersion(row.version);
        ThingType* type = g_things.getThingTypePtr(100, ThingCategoryItem);
        for (const ThingFlag flag : row.flags)
            type->setFlag(flag, true);
        EXPECT_EQ(Item::create(100)->getStackPriority(), row.priority);
    }
}

TEST_F(ThingTest, StackPositionsOfItemsOutOfTheMapAndTheErrorOfAnUnsetOne)
{
    const ItemPtr item = Item::create(100);
    // An x of 65535 means out of the map. In y, 0x40 is the container bit and the low bits are the
    // container id, so 0x43 is container 3. The slot in z, here 5, serves as the stack position.
    item->setPosition(Position(65535, 0x40 | 3, 5));
    EXPECT_EQ(item->getStackPos(), 5);
    EXPECT_EQ(item->getParentContainer(), nullptr);
    const auto container = std::make_shared<Container>(Container::Description{.id = 3});
    g_sessionState.setContainer(3, container);
    // The parent is looked up when asked for: the position was set before container 3 existed, and
    // the item still finds it.
    EXPECT_EQ(item->getParentContainer(), container);

    // An inventory slot has no container bit.
    item->setPosition(Position(65535, 3, 0));
    EXPECT_EQ(item->getParentContainer(), nullptr);

    // On a map position z is the floor, not a slot. With no tile holding the item and no stack
    // position set, the answer is -1 and a logged error.
    item->setPosition(Position(100, 100, 7));
    {
        const LogCapture log;
        EXPECT_EQ(item->getStackPos(), -1);
        EXPECT_TRUE(log.saw("got a thing with invalid stackpos"));
    }
    item->setStackPos(2);
    EXPECT_EQ(item->getStackPos(), 2);
}

TEST_F(ThingTest, TheSamePositionChangesNothing)
{
    const auto thing = std::make_shared<PositionCountingThing>();
    thing->setPosition(Position(1, 2, 3));
    thing->setPosition(Position(1, 2, 3));
    thing->setPosition(Position(1, 2, 4));
    // The first call counts, since it moves the thing from its default position; the repeat does
    // not. Asserting the size keeps the index below within range.
    ASSERT_EQ(thing->changes.size(), 2u);
    EXPECT_EQ(thing->changes[1], (std::pair{Position(1, 2, 4), Position(1, 2, 3)}));
}

TEST_F(ThingTest, MarkAndHighlightPulseOncePerSecond)
{
    const ItemPtr item = Item::create(100);
    item->setMarked(Color(255, 0, 0));
    EXPECT_TRUE(item->isMarked());
    // The mark and the highlight are separate colours, and white stands for none in both.
    EXPECT_EQ(item->getHighlightColor(), Color::white);
    // Alpha falls from 0.6 to 0.1 in the first half of each second and climbs back in the second
    // half, so 250 ms and 750 ms both give 0.35. The byte is cut, not rounded: 0.1 * 255 = 25.5
    // becomes 25, which the tolerance of 0.005 allows for.
    for (const auto& [millis, alpha, alphaByte] : {std::tuple{10'000, 0.6f, 153}, {10'250, 0.35f, 89}, {10'500, 0.1f, 25}, {10'750, 0.35f, 89}}) {
        SCOPED_TRACE(millis);
        setNow(millis);
        const Color pulsed = item->getMarkedColor();
        EXPECT_EQ(pulsed.a(), alphaByte);
        EXPECT_NEAR(pulsed.aF(), alpha, 0.005f);
        EXPECT_EQ(pulsed.r(), 255);
    }
    item->setMarked(Color::white);
    EXPECT_FALSE(item->isMarked());
}

TEST_F(ThingTest, TheScaleGrowsOverItsDuration)
{
    const ItemPtr item = Item::create(100);
    EXPECT_FLOAT_EQ(item->getScaleFactor(), 1.0f);
    // Growth starts at the clock's time of the call, 1000 ms here. Half of the duration later the
    // scale is half of 2.0, and past the end it stays at 2.0.
    item->setScaleFactor(2.0f, 1000);
    for (const auto& [millis, scale] : {std::pair{1000, 0.0f}, {1500, 1.0f}, {2000, 2.0f}, {9000, 2.0f}}) {
        setNow(millis);
        EXPECT_FLOAT_EQ(item->getScaleFactor(), scale) << millis;
    }
    // With no duration the scale holds at once.
    item->setScaleFactor(1.5f, 0);
    EXPECT_FLOAT_EQ(item->getScaleFactor(), 1.5f);
    // No time has passed since this call, yet the scale is 1 and not 0: the normal size does not
    // grow in.
    item->setScaleFactor(1.0f, 500);
    EXPECT_FLOAT_EQ(item->getScaleFactor(), 1.0f);
}

TEST_F(ThingTest, CanDrawNeedsATypeAnIdAndAVisibleColour)
{
    const ItemPtr item = Item::create(100);
    EXPECT_FALSE(item->canDraw(Color(0, 0, 0, 0)));
    Color faint = Color::white;
    // The limit lies where alpha reaches one step of 255: 0.003 gives 0.765 of a step, 0.004 gives
    // 1.02.
    faint.setAlphaF(0.003f);
    EXPECT_FALSE(item->canDraw(faint));
    faint.setAlphaF(0.004f);
    EXPECT_TRUE(item->canDraw(faint));
    item->setDrawable(false);
    EXPECT_FALSE(item->canDraw());
    EXPECT_FALSE(Item::create(0)->canDraw());
    // The type's opacity counts too, even with the default colour. A new item is needed, as the
    // first one is no longer drawable.
    g_things.getThingTypePtr(100, ThingCategoryItem)->setOpacity(0.003f);
    EXPECT_FALSE(Item::create(100)->canDraw());
}

TEST_F(ThingTest, QuiversByIdFirstAndTypeQueriesWithoutAType)
{
    DatWriter writer(DatLayout{.clientVersion = 1100});
    // Items are numbered from 100 in the order written, so 36567 records are needed for the type
    // of id 36666 to exist.
    for (int id = 100; id <= 36666; ++id)
        writer.item(DatRecord().group(DatGroup{.sprites = {1}}));
    readTypes(writer);
    // No flag was set on this type, so the answer comes from the id alone.
    EXPECT_TRUE(Item::create(36666)->isQuiver());
    EXPECT_FALSE(Item::create(36665)->isQuiver());
    g_things.getThingTypePtr(36665, ThingCategoryItem)->setFlag(ThingFlagStackable, true);
    EXPECT_TRUE(Item::create(36665)->isStackable());

    // Id 0 has no type, and each query must fall back to an empty value instead of reading one.
    const ItemPtr none = Item::create(0);
    EXPECT_FALSE(none->isStackable());
    EXPECT_EQ(none->getMeanPrice(), 0u);
    EXPECT_EQ(none->getCyclopediaType(), 0u);
    EXPECT_EQ(none->getLight(), Light());
    EXPECT_EQ(none->getAnimationPhases(), 0);
}

TEST_F(ThingTest, ShadersByNameAndLiveThingsInTheStatistics)
{
    const ItemPtr item = Item::create(100);
    item->setShader("no such shader");
    EXPECT_EQ(item->getShaderId(), 0);

    // Created minus destroyed is the number of live things. Taking it as a base leaves out the
    // item above and whatever else is alive.
    const uint32_t liveBefore = g_stats.getCount(StatsCounter::ThingsCreated) - g_stats.getCount(StatsCounter::ThingsDestroyed);
    {
        const ItemPtr another = Item::create(100);
        const ItemPtr copy = another->clone();
        // The clone counts as a created thing of its own, hence two more.
        EXPECT_EQ(g_stats.getCount(StatsCounter::ThingsCreated) - g_stats.getCount(StatsCounter::ThingsDestroyed), liveBefore + 2);
    }
    EXPECT_EQ(g_stats.getCount(StatsCounter::ThingsCreated) - g_stats.getCount(StatsCounter::ThingsDestroyed), liveBefore);
}

TEST_F(ThingTest, ScriptsReachTheKindsThroughThingsFunctions)
{
    run("item = Item.create(101)");
    EXPECT_EQ(text("Thing.isCreature(item)"), "false");
    EXPECT_EQ(text("Thing.isItem(item)"), "true");
    EXPECT_EQ(text("Thing.getId(item)"), "101");
    EXPECT_EQ(text("item:getTile()"), "nil");
    run("item:setMarked('red')");
    EXPECT_EQ(text("item:isMarked()"), "true");
    run("item:setMarked('white')");
    EXPECT_EQ(text("item:isMarked()"), "false");
    // The stack position comes from z = 2, not from the 0 passed after the position. The y names
    // container 3, which is not open, so the parent is nil.
    run("item:setPosition({x = 65535, y = 0x43, z = 2}, 0)");
    EXPECT_EQ(text("item:getStackPos()"), "2");
    EXPECT_EQ(text("item:getParentContainer()"), "nil");
    EXPECT_EQ(text("Effect.create():isEffect()"), "true");
    EXPECT_EQ(text("Missile.create():isMissile()"), "true");
}

}
