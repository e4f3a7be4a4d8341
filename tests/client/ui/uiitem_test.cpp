// The item widget: which item it shows for an id or an item, its style
// keys and their order, the square pass its item is drawn in, the writes
// it makes to its item before a frame is recorded, and its duration ticker.

#include "uitest.h"

#include <client/things/attachedeffect.h>
#include <client/things/item.h>
#include <client/ui/thingwidgetsync.h>
#include <client/ui/uiitem.h>
#include <framework/graphics/drawpool/drawpool.h>

#include <support/logcapture.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

using namespace uitest;

// The helpers work through two script globals, "w" and "changes", which makeWatched sets anew each
// time. The handler of an earlier widget still looks up the same global table, so a test should
// watch one widget at a time.
class UIItemTest : public UiTest
{
protected:
    // The widget as the script global "w", whose onItemChange notes the
    // item id and the widget's green channel at the time.
    UIItemPtr makeWatched()
    {
        const UIItemPtr widget = make<UIItem>();
        g_lua.pushObject(widget);
        g_lua.setGlobal("w");
        // Each note reads "id:green". A widget that is still white notes 255 and one already
        // turned "#ff0000" notes 0, so a note shows whether the item changed before or after the
        // colour was applied.
        run("changes = {} w.onItemChange = function(self) changes[#changes + 1] = self:getItemId() .. ':' .. self:getColor().g end");
        return widget;
    }
    // Reading also empties the table, so an expectation sees just the changes since the last call.
    // With nothing noted the result is an empty string.
    static std::string takeChanges()
    {
        const std::string noted = text("table.concat(changes, ' ')");
        run("changes = {}");
        return noted;
    }
};

TEST_F(UIItemTest, ScriptsMakeEmptyDraggableItemWidgets)
{
    run("w = UIItem.create()");
    EXPECT_EQ(text("w:isItemVisible()"), "true");
    EXPECT_EQ(text("w:getItem()"), "nil");
    EXPECT_EQ(text("w:getItemId()"), "0");
    EXPECT_EQ(text("w:getFlipDirection()"), "0");
    EXPECT_EQ(text("w:isVirtual()"), "false");
    EXPECT_EQ(text("w:isDraggable()"), "true");
    // 257 is 256 + 1 and reads back as 1, as a value held in eight bits would.
    run("w:setFlipDirection(257)");
    EXPECT_EQ(text("w:getFlipDirection()"), "1");
    run("w:setItemId(101) w:setItemCount(3)");
    EXPECT_EQ(text("w:getItem():getId() .. ' ' .. w:getItemCount() .. ' ' .. w:getItemCountOrSubType()"), "101 3 3");
    run("w:clearItem()");
    EXPECT_EQ(text("w:getItem()"), "nil");
    EXPECT_EQ(text("UISprite.create():hasSprite()"), "false");
    run("w:destroy()");
}

TEST_F(UIItemTest, AnIdShowsAnItemOnlyWhenItNamesAnItemType)
{
    // The two results are kept apart because an id that names no type still leaves the widget with
    // an item, one whose id reads 0. Just the id 0 itself leaves it without one.
    struct Case
    {
        const char* name;
        // Without a value the id has to create the item; with one it changes the item already
        // there. The two ways are separate rows because both must refuse the same ids.
        std::optional<int> before;
        int id;
        bool hasItem;
        int shown;
    };
    const Case cases[] = {
        {"an item type", std::nullopt, Stackable, true, Stackable},
        {"another item type in place", Plain, Stackable, true, Stackable},
        {"beyond the types", std::nullopt, kFirstMissingItemType, true, 0},
        {"beyond the types in place", Plain, kFirstMissingItemType, true, 0},
        // Its low 16 bits name item 1: it must not show it.
        {"65537", std::nullopt, 65537, true, 0},
        {"65537 in place", Plain, 65537, true, 0},
        {"negative", Plain, -1, true, 0},
        {"0 removes the item", Plain, 0, false, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIItemPtr widget = makeWatched();
        if (row.before) {
            widget->setItemId(*row.before);
            // Drops the note of the preparing call. Otherwise a row that starts from Plain would
            // hold "100:255" in front of the change under test.
            takeChanges();
        }
        widget->setItemId(row.id);
        EXPECT_EQ(widget->getItem() != nullptr, row.hasItem);
        EXPECT_EQ(widget->getItemId(), row.shown);
        // One call gives exactly one note, also when the id is refused or the item removed:
        // Stackable gives "101:255", and 65537 and 0 both give "0:255".
        EXPECT_EQ(takeChanges(), std::to_string(row.shown) + ":255");
        // The widget keeps the id it was given: the frame's writes show no
        // other item either.
        ThingWidgetSync::syncAll();
        EXPECT_EQ(widget->getItemId(), row.shown);
    }
}

TEST_F(UIItemTest, AnItemHandedInIsShownAsItIs)
{
    const UIItemPtr widget = makeWatched();
    widget->setItemId(Plain);
    // The 7 must not leak into getItemCount, which has to answer with the stack's own 20 below.
    widget->setDisplayCount(7);
    const ItemPtr stack = Item::create(Stackable);
    stack->setCount(20);
    widget->setItem(stack);
    // Compares pointers: the widget must hold this very object and not a copy, which is also why
    // the later setId on the stack concerns the widget.
    EXPECT_EQ(widget->getItem(), stack);
    EXPECT_EQ(widget->getItemCount(), 20);
    // The first note comes from setItemId and the second from setItem. Setting the display count,
    // and the count of a stack not yet handed in, adds none.
    EXPECT_EQ(takeChanges(), "100:255 101:255");

    // Its id is the widget's now: another id given to the item is undone
    // before the next frame.
    stack->setId(Plain);
    // Stands for the step before a frame is recorded. The widget writes the id it was given, 101,
    // over the 100 that the item got behind its back.
    ThingWidgetSync::syncAll();
    EXPECT_EQ(stack->getId(), static_cast<uint32_t>(Stackable));

    // A null item is the way to remove it: the getters fall back to 0 and the removal is told like
    // any other change.
    widget->setItem(nullptr);
    EXPECT_EQ(widget->getItem(), nullptr);
    EXPECT_EQ(widget->getItemId(), 0);
    EXPECT_EQ(widget->getItemCount(), 0);
    EXPECT_EQ(takeChanges(), "0:255");
}

TEST_F(UIItemTest, CountAndSubTypeAreOneFieldAndEachChangeIsTold)
{
    const UIItemPtr widget = makeWatched();
    // There is no item yet, but the change is still told, with 0 as the id.
    widget->setItemCount(4);
    EXPECT_EQ(takeChanges(), "0:255");
    using Setter = std::function<void(int)>;
    // Both setters run through the same expectations on one widget. In the second round the widget
    // already shows item 101 and two notes are still expected, so giving it the id it has is told
    // as well.
    for (const Setter& set : {Setter([&](int n) { widget->setItemCount(n); }), Setter([&](int n) { widget->setItemSubType(n); })}) {
        widget->setItemId(Stackable);
        set(5);
        EXPECT_EQ(widget->getItemCountOrSubType(), 5);
        EXPECT_EQ(widget->getItemCount(), 5);
        EXPECT_EQ(takeChanges(), "101:255 101:255");
    }
    widget->setItemId(Plain);
    widget->setItemCount(5);
    // The stored number stays 5, but getItemCount reads it through the item's type: Plain does not
    // stack, so it counts as 1. getItemCountOrSubType returns the field as it is.
    EXPECT_EQ(widget->getItemCount(), 1);
    EXPECT_EQ(widget->getItemCountOrSubType(), 5);
}

TEST_F(UIItemTest, TheItemKeysComeBeforeTheWidgetsAndAFailingValueStopsTheNode)
{
    const UIItemPtr widget = makeWatched();
    // The colour is listed first on purpose, to show that the item keys do not simply follow the
    // order of the node. The id and the count each tell a change; the other item keys tell none.
    widget->applyStyle(styleOf("UIItem",
        {{"color", "#ff0000"}, {"item-id", "101"}, {"item-count", "3"}, {"item-visible", "false"}, {"virtual", "true"},
            {"always-show-count", "false"}, {"flip-direction", "2"}}));
    // Both changes came while the widget was still white.
    EXPECT_EQ(takeChanges(), "101:255 101:255");
    EXPECT_EQ(widget->getColor(), Color(255, 0, 0));
    EXPECT_EQ(widget->getItemCountOrSubType(), 3);
    EXPECT_FALSE(widget->isItemVisible());
    EXPECT_TRUE(widget->isVirtual());
    EXPECT_EQ(widget->getFlipDirection(), 2);

    const LogCapture log;
    // Traced through: item-id is applied and gives 100, item-count fails on "many", and virtual
    // and the colour, which come later, are skipped. The widget therefore stays virtual and red
    // from the first style.
    widget->applyStyle(styleOf("UIItem", {{"color", "#00ff00"}, {"item-id", "100"}, {"item-count", "many"}, {"virtual", "false"}}));
    // The failure ends up in the log and does not leave applyStyle as an exception. The captured
    // text is printed just when the expectation fails.
    EXPECT_TRUE(log.saw("failed to cast node value 'many' to type 'int'")) << log.text();
    EXPECT_EQ(widget->getItemId(), Plain);
    EXPECT_TRUE(widget->isVirtual());
    EXPECT_EQ(widget->getColor(), Color(255, 0, 0));
}

TEST_F(UIItemTest, TheItemIsDrawnIntoASquarePassScaledIntoThePaddingRectangle)
{
    struct Case
    {
        const char* name;
        int type;
        // Side of the square pass in pixels, at 32 for each sprite: a type of 2 x 2 sprites needs
        // 64.
        int side;
        // Measured inside the pass, not in the widget, hence the origin (0, 0) although the widget
        // lies at (10, 20).
        Rect quad;
    };
    // The draws come out at the pass's top left whatever the type's size
    // and displacement.
    const Case cases[] = {
        {"one sprite", Plain, 32, Rect(0, 0, 32, 32)},
        {"2 x 2 sprites", Large, 64, Rect(0, 0, 64, 64)},
        {"displaced", Displaced, 32, Rect(0, 0, 32, 32)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIItemPtr widget = make<UIItem>(Rect(10, 20, 80, 80));
        // The order is top, right, bottom, left. From Rect(10, 20, 80, 80) that leaves x = 10 + 2,
        // y = 20 + 4, width 80 - 2 - 6 = 72 and height 80 - 4 - 8 = 68.
        widget->setPadding(4, 6, 8, 2);
        widget->setItemId(row.type);
        const PoolFrame frame = drawnBy(widget);
        ASSERT_EQ(frame.passes.size(), 1u);
        const PoolFramePass& pass = frame.passes[0];
        EXPECT_EQ(pass.size, Size(row.side, row.side));
        // The square pass is stretched to 72 x 68, so its proportions give way to the padding
        // rectangle.
        EXPECT_EQ(pass.dest, Rect(12, 24, 72, 68));
        EXPECT_EQ(pass.flip, 0);
        // endQuad is one past the last quad. The assertion stops the test before the next line
        // indexes a quad that may not be there.
        ASSERT_EQ(pass.endQuad - pass.firstQuad, 1u);
        EXPECT_EQ(frame.quads[pass.firstQuad].rect, row.quad);
    }
}

TEST_F(UIItemTest, TheFlipDirectionMirrorsTheSquareOneWayOrTheOther)
{
    // Each pair is the direction given and the flip the pass gets. A direction of 5 is stored and
    // read back unchanged but draws like 0, so the getter alone does not tell what is drawn.
    for (const auto& [flip, drawn] : {std::pair{2, 2}, {1, 1}, {0, 0}, {5, 0}}) {
        SCOPED_TRACE(flip);
        const UIItemPtr widget = make<UIItem>();
        widget->applyStyle(styleOf("UIItem", {{"item-id", "100"}, {"flip-direction", std::to_string(flip)}}));
        EXPECT_EQ(widget->getFlipDirection(), flip);
        const PoolFrame frame = drawnBy(widget);
        ASSERT_EQ(frame.passes.size(), 1u);
        EXPECT_EQ(frame.passes[0].flip, drawn);
    }
}

TEST_F(UIItemTest, WhatThePassHolds)
{
    struct Case
    {
        const char* name;
        // Runs after the widget got its item, which the lambdas that call getItem() depend on.
        std::function<void(UIItem&)> setUp;
        // Colours in drawing order. An empty list means that the pass is recorded but holds no
        // quad.
        std::vector<Color> quads;
    };
    const Color drawn = Color::white;
    // The mark and the highlight are given as opaque colours. Each comes out as one more quad
    // after the item's own, with alpha 153, which is 0.6 of 255.
    const Case cases[] = {
        {"plain", [](UIItem&) {}, {drawn}},
        {"marked: a second pass in the pulsing mark", [](UIItem& w) { w.getItem()->setMarked(Color(255, 0, 0)); },
            {drawn, Color(255, 0, 0, 153)}},
        {"highlighted", [](UIItem& w) { w.getItem()->setHighlight(Color(0, 0, 255)); }, {drawn, Color(0, 0, 255, 153)}},
        {"hidden by an attached effect",
            [](UIItem& w) {
                auto cloak = std::make_shared<AttachedEffect>();
                cloak->setHideOwner(true);
                w.getItem()->attachEffect(cloak);
            },
            {}},
        {"a transparent widget colour", [](UIItem& w) { w.setColor(Color(255, 255, 255, 0)); }, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIItemPtr widget = make<UIItem>();
        widget->setItemId(Plain);
        row.setUp(*widget);
        // The widget's colour reaches the item here and not in setColor. Without this call the row
        // with the transparent colour would still draw a white item.
        ThingWidgetSync::syncAll();
        const PoolFrame frame = drawnBy(widget);
        ASSERT_EQ(frame.passes.size(), 1u);
        std::vector<Color> colors;
        for (size_t quad = frame.passes[0].firstQuad; quad < frame.passes[0].endQuad; ++quad)
            colors.push_back(frame.quads[quad].color);
        EXPECT_EQ(colors, row.quads);
    }
    const UIItemPtr hidden = make<UIItem>();
    hidden->setItemId(Plain);
    // Unlike the rows above, where an empty pass is still recorded, an item switched off at the
    // widget records no pass at all.
    hidden->setItemVisible(false);
    EXPECT_TRUE(drawnBy(hidden).passes.empty());
}

TEST_F(UIItemTest, TheWidgetsWritesReachTheItemBeforeTheFrameOnly)
{
    const UIItemPtr widget = make<UIItem>();
    const ItemPtr item = Item::create(Plain);
    widget->setItem(item);
    widget->setColor(Color(0, 255, 0));
    // Changes the id behind the widget's back, so that the item now differs from the widget in
    // both colour and id.
    item->setId(Stackable);
    // Drawing writes nothing: the item may be drawn on the map meanwhile.
    const PoolFrame before = drawnBy(widget);
    ASSERT_EQ(before.quads.size(), 1u);
    EXPECT_EQ(before.quads[0].color, Color::white);
    EXPECT_EQ(item->getId(), static_cast<uint32_t>(Stackable));

    ThingWidgetSync::syncAll();
    EXPECT_EQ(item->getColor(), Color(0, 255, 0));
    EXPECT_EQ(item->getId(), static_cast<uint32_t>(Plain));
    EXPECT_EQ(drawnBy(widget).quads.at(0).color, Color(0, 255, 0));

    // A destroyed widget writes no more.
    widget->destroy();
    // The test's own pointer keeps the item alive after the widget is destroyed. White is set by
    // hand because a widget that still wrote would turn it green again at the next sync.
    item->setColor(Color::white);
    ThingWidgetSync::syncAll();
    EXPECT_EQ(item->getColor(), Color::white);
}

// The ticker over the settable clock: whether the interface pool was asked
// for a repaint by the dispatcher's events due at that time.
class DurationTickerTest : public UiTest
{
protected:
    // Just events that fall due in the last millisecond count: whatever was due by millis - 1 runs
    // in the first poll and is taken up by the frame recorded there. The clock moves forward with
    // each call, so ask for rising times.
    static bool repaintRequestedAt(int64_t millis)
    {
        DrawPool& pool = *g_drawPool.get(DrawPoolType::ForegroundUI);
        // A frame recorded just before takes up earlier requests (the
        // widgets' own events among them); the next is not due before its
        // refresh delay.
        setNow(millis - 1);
        g_dispatcher.poll();
        // Asked for by hand, so that each call starts the recording with a request pending,
        // whatever the widgets did before.
        pool.repaint();
        g_drawPool.preDraw(DrawPoolType::ForegroundUI, [] {});
        takePoolFrameCommands(DrawPoolType::ForegroundUI);
        setNow(millis);
        g_dispatcher.poll();
        return pool.canRepaint();
    }
    static ItemPtr timedItem(uint32_t seconds, bool running)
    {
        ItemPtr item = Item::create(Plain);
        item->setDurationTime(seconds);
        item->setDurationRunning(running);
        return item;
    }
};

TEST_F(DurationTickerTest, RepaintsOnceASecondWhileARunningDurationIsShownThenStops)
{
    const UIItemPtr widget = make<UIItem>();
    // Four seconds from 10'000 on.
    widget->setItem(timedItem(4, true));
    // The clock now stands at 10'500, so showing the duration on the next line starts a ticker due
    // at 11'500 and 12'500, not on the full seconds of the item's own time.
    EXPECT_FALSE(repaintRequestedAt(10'500)) << "not shown yet";
    widget->setShowDuration(true);
    EXPECT_FALSE(repaintRequestedAt(11'400));
    EXPECT_TRUE(repaintRequestedAt(11'500));
    EXPECT_FALSE(repaintRequestedAt(12'000));
    EXPECT_TRUE(repaintRequestedAt(12'500));
    // Less than a second left shows nothing: the ticker stops for good.
    EXPECT_FALSE(repaintRequestedAt(13'500));
    // The item gets its new time directly. The widget is not told, so the stopped ticker does not
    // start again.
    widget->getItem()->setDurationTime(60);
    EXPECT_FALSE(repaintRequestedAt(14'500));
}

TEST_F(DurationTickerTest, NothingTicksForAPausedDurationOrAWidgetThatWent)
{
    const UIItemPtr paused = make<UIItem>();
    paused->setItem(timedItem(30, false));
    paused->setShowDuration(true);
    // The clock stood at 10'000 when the duration was switched on, so a ticker would have been due
    // just now. Most checks below also ask one second after the widget was set up.
    EXPECT_FALSE(repaintRequestedAt(11'000));

    const UIItemPtr hidden = make<UIItem>();
    hidden->setShowDuration(true);
    hidden->setItem(timedItem(30, true));
    hidden->setShowDuration(false);
    EXPECT_FALSE(repaintRequestedAt(12'000)) << "no longer shown";
    hidden->setShowDuration(true);
    hidden->setItem(Item::create(Plain));
    EXPECT_FALSE(repaintRequestedAt(13'000)) << "an item without a duration";

    const UIItemPtr destroyed = make<UIItem>();
    destroyed->setShowDuration(true);
    destroyed->setItem(timedItem(30, true));
    destroyed->destroy();
    EXPECT_FALSE(repaintRequestedAt(15'000));

    // Built directly, not through make, so that the reset gives up the test's one reference. There
    // is no destroy() before it: a widget that simply goes away must leave no tick behind for
    // 16'000.
    auto dropped = std::make_shared<UIItem>();
    dropped->setShowDuration(true);
    dropped->setItem(timedItem(30, true));
    dropped.reset();
    EXPECT_FALSE(repaintRequestedAt(16'000));
}

} // namespace
