// Items: their ids, the patterns picked from count, hooks, fluid or
// position, their animation phases, the decay clock, clones, and the two
// passes they draw in.

#include "thingstest.h"

#include <client/assets/spritemanager.h>
#include <client/things/attachedeffect.h>
#include <client/things/item.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/poolframe.h>
#include <support/sprwriter.h>
#include <support/vfsfixture.h>

#include <optional>

namespace {

// Checks items against types that DatWriter writes and g_things reads, so a test decides the
// patterns, phases and flags of its type. A test reads the types it needs, creates the item after,
// then moves its count, position, hooks or clock and reads back what the item picks. The drawing
// tests run on another fixture and compare the rectangles of one recorded frame.
class ItemTest : public thingstest::ThingsTest
{
protected:
    // Item 100 of the patterns given, with the type flags given.
    static ItemPtr itemOf(DatGroup group, std::initializer_list<ThingFlag> flags = {})
    {
        // The single record becomes item 100. The types are read first, because the flags go on
        // the type fetched after that.
        readTypes(DatWriter(DatLayout{.clientVersion = 1100}).item(DatRecord().group(group)));
        ThingType* type = g_things.getThingTypePtr(100, ThingCategoryItem);
        for (const ThingFlag flag : flags)
            type->setFlag(flag, true);
        return Item::create(100);
    }

    static std::pair<int, int> patternsOf(const ItemPtr& item) { return {item->getPatternX(), item->getPatternY()}; }
};

TEST_F(ItemTest, CreateKeepsOnlyIdsOfItemTypes)
{
    // Only 100 and 101 have types here, so 102 is the first id past the end. 99 lies below them
    // and is still kept.
    for (const auto& [id, kept] : {std::pair{0, 0}, {-1, 0}, {99, 99}, {100, 100}, {101, 101}, {102, 0}, {5000, 0}}) {
        SCOPED_TRACE(id);
        const ItemPtr item = Item::create(id);
        EXPECT_EQ(item->getId(), static_cast<uint32_t>(kept));
        item->setId(5000);
        EXPECT_EQ(item->getId(), 0u);
    }
}

TEST_F(ItemTest, StackablesOfFourByTwoPatternsFollowTheCount)
{
    const ItemPtr item = itemOf(DatGroup{.patternX = 4, .patternY = 2}, {ThingFlagStackable});
    // Counts 1 to 4 take the first row at count - 1. From 5 on the second row steps at 5, 10, 25
    // and 50: 24 still gives {1, 1}, 25 gives {2, 1}.
    const std::pair<int, std::pair<int, int>> cases[] = {{0, {0, 0}}, {1, {0, 0}}, {4, {3, 0}}, {5, {0, 1}}, {9, {0, 1}}, {10, {1, 1}},
        {24, {1, 1}}, {25, {2, 1}}, {49, {2, 1}}, {50, {3, 1}}, {100, {3, 1}}};
    for (const auto& [count, patterns] : cases) {
        SCOPED_TRACE(count);
        item->setCount(count);
        EXPECT_EQ(patternsOf(item), patterns);
        EXPECT_EQ(item->getCount(), count);
    }
}

TEST_F(ItemTest, OtherItemsTakeTheirPatternsFromThePosition)
{
    // The count rule needs four by two patterns, so the flag and the 30 have no say here. The
    // coordinates modulo the patterns decide: 100 % 3, 101 % 2 and 7 % 2 are all 1.
    const ItemPtr stackable = itemOf(DatGroup{.patternX = 3, .patternY = 2, .patternZ = 2}, {ThingFlagStackable});
    stackable->setCount(30);
    stackable->setPosition(Position(100, 101, 7));
    EXPECT_EQ(patternsOf(stackable), (std::pair{1, 1}));
    EXPECT_EQ(stackable->getPatternZ(), 1);
    // Out of the map, in a container slot.
    stackable->setPosition(Position(65535, 0x41, 3));
    // The same modulo runs on slot coordinates: 65535 % 3 = 0 and 65 % 2 = 1.
    EXPECT_EQ(patternsOf(stackable), (std::pair{0, 1}));
}

TEST_F(ItemTest, HangingItemsFollowTheHooksOfTheirTile)
{
    struct Case
    {
        const char* name;
        std::optional<ThingsWorld::TileHooks> tile;
        int patternsX;
        int x;
    };
    // Pattern 1 is for a south hook and 2 for an east one; a pattern the type lacks falls back to
    // 0. The position rule would give 50 % 3 = 2, so the 0 of the first two rows shows it is not
    // used.
    const Case cases[] = {
        {"no tile", std::nullopt, 3, 0},
        {"tile without hooks", ThingsWorld::TileHooks{.hasTile = true}, 3, 0},
        {"south wins over east", ThingsWorld::TileHooks{true, true, true}, 3, 1},
        {"east", ThingsWorld::TileHooks{.hasTile = true, .hookEast = true}, 3, 2},
        {"east without its pattern", ThingsWorld::TileHooks{.hasTile = true, .hookEast = true}, 2, 0},
        {"south without its pattern", ThingsWorld::TileHooks{.hasTile = true, .hookSouth = true}, 1, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        world.hooks.clear();
        if (row.tile)
            world.hooks[Position(50, 50, 7)] = *row.tile;
        const ItemPtr item = itemOf(DatGroup{.patternX = static_cast<uint8_t>(row.patternsX)}, {ThingFlagHangable});
        item->setPosition(Position(50, 50, 7));
        EXPECT_EQ(item->getPatternX(), row.x);
    }
}

TEST_F(ItemTest, FluidsPickTheirPatternsWithAndWithoutTheColourTable)
{
    // A colour c picks {c % 4, c / 4 % 2}. Without the table the value itself is the colour, so 6
    // gives {2, 1}; with it 19 becomes 10, which gives {2, 0}.
    const ItemPtr fluid = itemOf(DatGroup{.patternX = 4, .patternY = 2}, {ThingFlagFluidContainer});
    struct Case
    {
        int value;
        bool table;
        std::pair<int, int> patterns;
    };
    // With the table: 2 draws colour 7, 19 colour 10, 21 and above colour 0.
    for (const Case& row : {Case{2, false, {2, 0}}, Case{6, false, {2, 1}}, Case{2, true, {3, 1}}, Case{19, true, {2, 0}},
             Case{21, true, {0, 0}}, Case{300, true, {0, 0}}}) {
        SCOPED_TRACE(testing::Message() << row.value << " " << row.table);
        g_game.setFeature(Zmb::GameFluidColorTable, row.table);
        fluid->setCount(row.value);
        EXPECT_EQ(patternsOf(fluid), row.patterns);
        EXPECT_EQ(fluid->getSubType(), row.value);
    }
}

TEST_F(ItemTest, SubTypeOfPlainItemsByVersion)
{
    // Without flags the version decides, and it is asked at the call: the same object answers
    // differently after the switch.
    const ItemPtr item = Item::create(100);
    g_game.setClientVersion(862);
    EXPECT_EQ(item->getSubType(), 1);
    g_game.setClientVersion(863);
    EXPECT_EQ(item->getSubType(), 0);
}

TEST_F(ItemTest, AnimationPhasesSynchronousSteppingAndStill)
{
    const ItemPtr item = itemOf(DatGroup{.phases = 3});
    // The phase is millis / 500 % 3: 1499 / 500 = 2, while 1500 / 500 = 3 wraps to 0.
    for (const auto& [millis, phase] : {std::pair{1000, 2}, {1499, 2}, {1500, 0}, {2000, 1}}) {
        setNow(millis);
        EXPECT_EQ(item->calculateAnimationPhase(), phase) << millis;
    }
    item->setAnimate(false);
    EXPECT_EQ(item->calculateAnimationPhase(), 0);
    item->setAnimate(true);

    // Stepping: its own phase, one step per 500 ms at most.
    item->setAsync(false);
    // The synchronous rule would give 10000 / 500 % 3 = 2; the item's own phase goes from 0 to 1
    // instead. A second call at the same time must not step again.
    setNow(10'000);
    EXPECT_EQ(item->calculateAnimationPhase(), 1);
    EXPECT_EQ(item->calculateAnimationPhase(), 1);
    setNow(10'499);
    EXPECT_EQ(item->calculateAnimationPhase(), 1);
    setNow(10'500);
    EXPECT_EQ(item->calculateAnimationPhase(), 2);
    setNow(11'000);
    EXPECT_EQ(item->calculateAnimationPhase(), 0);

    EXPECT_EQ(itemOf(DatGroup{})->calculateAnimationPhase(), 0);
}

TEST_F(ItemTest, TheDecayClockRoundsWhatIsLeftUp)
{
    const ItemPtr item = Item::create(100);
    item->setDurationTime(30);
    setNow(5000);
    item->setDurationRunning(true);
    EXPECT_EQ(item->getDurationTime(), 30u);
    // A running clock reads rounded down: 999 ms give 0 and 1001 ms give 1. Stopping stores the
    // rest rounded up, so the same 1001 ms become 2 seconds.
    setNow(5000 + 30'000 - 999);
    EXPECT_EQ(item->getDurationTime(), 0u);
    setNow(5000 + 30'000 - 1001);
    EXPECT_EQ(item->getDurationTime(), 1u);
    item->setDurationRunning(false);
    EXPECT_EQ(item->getDurationTime(), 2u);

    // The clock starts again at 33 999 with 2 seconds and ends at 35 999. Stopped long after that
    // it gives 0, not a wrapped unsigned number.
    item->setDurationRunning(true);
    setNow(100'000);
    item->setDurationRunning(false);
    EXPECT_EQ(item->getDurationTime(), 0u);
    EXPECT_EQ(item->getMaxDurationTime(), 30u);
    item->setDurationTime(0);
    EXPECT_EQ(item->getMaxDurationTime(), 0u);
}

TEST_F(ItemTest, ClonesCopyTheMembersShareTheScriptFieldsAndCopyTheEffectList)
{
    const ItemPtr item = Item::create(101);
    item->setCount(7);
    item->setTooltip("gold");
    item->setMarked(Color(0, 255, 0));
    const auto effect = std::make_shared<AttachedEffect>();
    item->attachEffect(effect);
    g_lua.pushObject(item);
    g_lua.setGlobal("source");
    run("source.note = 'on the source'\n"
        "copy = source:clone()\n"
        "copy.other = 'on the copy'");
    EXPECT_EQ(text("copy ~= source"), "true");
    EXPECT_EQ(text("copy.note"), "on the source");
    // Both objects use one set of script fields, so a write on the copy shows on the source. The
    // effect list is the copy's own.
    EXPECT_EQ(text("source.other"), "on the copy");
    EXPECT_EQ(text("copy:getCountOrSubType()"), "7");
    EXPECT_EQ(text("copy:getTooltip()"), "gold");
    EXPECT_EQ(text("copy:isMarked()"), "true");
    EXPECT_EQ(text("#copy:getAttachedEffects()"), "1");
    run("copy:clearAttachedEffects(true)");
    EXPECT_EQ(item->getAttachedEffects().size(), 1u);
}

TEST_F(ItemTest, ScriptsCreateItemsAndReadThem)
{
    run("it = Item.create(101) it:setCount(25)");
    // Item 101 does not stack yet and counts as 1, but the 25 is kept and shows once the type gets
    // the flag.
    EXPECT_EQ(text("it:getCount()"), "1");
    run("g_things.getThingType(101, 0)");
    g_things.getThingTypePtr(101, ThingCategoryItem)->setFlag(ThingFlagStackable, true);
    EXPECT_EQ(text("it:getCount()"), "25");
    EXPECT_EQ(text("it:isStackable()"), "true");
    EXPECT_EQ(text("Item.create(5000):getId()"), "0");
    EXPECT_NE(errorOf("Item.create('x')"), "");
    EXPECT_EQ(text("getOutfitColor(88).b .. ' ' .. getOutfitColor(88).r .. ' ' .. getOutfitColor(88).a"), "255 0 255");
    EXPECT_EQ(text("getDirectionFromPos({x = 1, y = 1, z = 7}, {x = 1, y = 1, z = 6})"), "1");
    EXPECT_EQ(text("getAngleFromPos({x = 1, y = 1, z = 7}, {x = 1, y = 1, z = 6})"), "-1");
}

using ItemDrawTest = thingstest::DrawingThingsTest;

TEST_F(ItemDrawTest, ANormalPassThenAMarkedOneInThePulsingColour)
{
    const ItemPtr item = Item::create(100);
    setNow(10'000);
    EXPECT_EQ(recordPoolFrame([&] { item->draw({10, 20}); }, DrawPoolType::Map).size(), 1u);
    // With highlight and mark both set there is one extra pass, in the colour of the mark.
    item->setHighlight(Color(0, 0, 255));
    item->setMarked(Color(255, 0, 0));
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { item->draw({10, 20}); }, DrawPoolType::Map);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].color, Color::white);
    EXPECT_EQ(frame[1].rect, frame[0].rect);
    // The alpha pulses with the clock and is 153 at 10 000 ms, so the time is set first.
    EXPECT_EQ(frame[1].color.rgba(), Color(255, 0, 0, 153).rgba());
    item->setMarked(Color::white);
    EXPECT_EQ(recordPoolFrame([&] { item->draw({10, 20}); }, DrawPoolType::Map).at(1).color.b(), 255);
}

TEST_F(ItemDrawTest, WhatDrawsNothing)
{
    const ItemPtr hidden = Item::create(100);
    auto hiding = std::make_shared<AttachedEffect>();
    hiding->setHideOwner(true);
    hidden->attachEffect(hiding);
    const ItemPtr invisible = Item::create(100);
    invisible->setColor(Color(255, 255, 255, 0));
    // Each item has its own reason to stay out: id 0, an effect hiding its owner, an alpha of 0.
    for (const ItemPtr& item : {Item::create(0), hidden, invisible})
        EXPECT_TRUE(recordPoolFrame([&] { item->draw({0, 0}); }, DrawPoolType::Map).empty());
}

TEST_F(ItemDrawTest, AttachedEffectsGoBeneathAndOnTopOfTheItem)
{
    const ItemPtr item = Item::create(100);
    const auto beneath = AttachedEffect::create(2, ThingCategoryEffect);
    const auto above = AttachedEffect::create(2, ThingCategoryEffect);
    above->setOnTop(true);
    above->setOffset(-5, 0);
    // Attached first but drawn last: the flag decides the order in the frame, not the order of
    // attaching.
    item->attachEffect(above);
    item->attachEffect(beneath);
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { item->draw({0, 0}); }, DrawPoolType::ForegroundUI);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0].rect, Rect(0, 0, 32, 32));
    // The offset is subtracted: 0 - (-5) = 5.
    EXPECT_EQ(frame[2].rect, Rect(5, 0, 32, 32));
}

TEST_F(ItemDrawTest, TheLightOfTheTypeAndOfTheEffects)
{
    // The light's code is 21, written as 22 from version 1000 on.
    readTypes(DatWriter(DatLayout{.clientVersion = 1100})
                  .item(DatRecord().attr(22).u16(6).u16(40).group(DatGroup{}))
                  .effect(DatRecord().group(DatGroup{})));
    const ItemPtr item = Item::create(100);
    const auto glowing = AttachedEffect::create(1, ThingCategoryEffect);
    glowing->setLight(Light{.intensity = 2, .color = 7});
    item->attachEffect(glowing);
    thingstest::RecordingLightView lights;
    // Lights go to the view, the type's before the effect's, and add no rectangle to the pool.
    EXPECT_TRUE(recordPoolFrame([&] { item->drawLight({64, 64}, &lights); }, DrawPoolType::Light).empty());
    ASSERT_EQ(lights.lights.size(), 2u);
    EXPECT_EQ(lights.lights[0].second, (Light{.intensity = 6, .color = 40}));
    EXPECT_EQ(lights.lights[1], (std::pair{Point(64, 64), Light{.intensity = 2, .color = 7}}));
    item->drawLight({0, 0}, nullptr);
}

}
