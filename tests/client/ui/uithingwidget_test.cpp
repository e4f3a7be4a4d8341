// The effect and missile widgets: which thing an id shows, their style
// keys and their order, the square pass the thing is drawn in, and the
// missile's eight directions.

#include "uitest.h"

#include <client/things/effect.h>
#include <client/things/missile.h>
#include <client/ui/uieffect.h>
#include <client/ui/uimissile.h>

#include <support/logcapture.h>

#include <optional>

namespace {

using namespace uitest;

using ThingWidgetTest = UiTest;

// The widgets are created by the script and not by make(), so TearDown does not know them and the
// test destroys them itself at the end.
TEST_F(ThingWidgetTest, ScriptsMakeEmptyDraggableEffectAndMissileWidgets)
{
    run("e = UIEffect.create() m = UIMissile.create()");
    for (const char* widget : {"e", "m"}) {
        SCOPED_TRACE(widget);
        run(std::string("w = ") + widget);
        EXPECT_EQ(text("w:isDraggable()"), "true");
        EXPECT_EQ(text("w:isVirtual()"), "false");
        run("w:setVirtual(true)");
        EXPECT_EQ(text("w:isVirtual()"), "true");
    }
    EXPECT_EQ(text("e:getEffectId() .. ' ' .. tostring(e:getEffect()) .. ' ' .. tostring(e:isEffectVisible())"), "0 nil true");
    EXPECT_EQ(text("m:getMissileId() .. ' ' .. tostring(m:getMissile()) .. ' ' .. tostring(m:isMissileVisible())"), "0 nil true");
    // 8 is Zmb::InvalidDirection, which a widget without a missile reports.
    EXPECT_EQ(text("m:getDirection()"), "8");

    // A thing handed in is shown as it is; nil empties the widget.
    run("e:setEffect(Effect.create()) e:getEffect():setId(1) m:setMissile(Missile.create())");
    // The missile handed in keeps id 0 and no valid direction. Only setMissileId() turns a missile
    // South.
    EXPECT_EQ(text("e:getEffectId() .. ' ' .. m:getMissileId() .. ' ' .. m:getDirection()"), "1 0 8");
    run("e:setEffect(nil) m:clearMissile()");
    EXPECT_EQ(text("tostring(e:getEffect()) .. ' ' .. tostring(m:getMissile()) .. ' ' .. e:getEffectId()"), "nil nil 0");
    // Each widget is now emptied in the way the other one was above: one by its clear method, one
    // by setting nil.
    run("e:setEffectId(1) e:clearEffect() m:setMissileId(1) m:setMissile(nil)");
    EXPECT_EQ(text("tostring(e:getEffect()) .. ' ' .. tostring(m:getMissile())"), "nil nil");

    const LogCapture log;
    // A method called on nil logs a message and returns a default value, here 0, instead of
    // raising a script error.
    EXPECT_EQ(text("UIMissile.getDirection(nil)"), "0");
    EXPECT_TRUE(log.saw("member function call skipped because the passed object is nil")) << log.text();
    run("e:destroy() m:destroy()");
}

TEST_F(ThingWidgetTest, AnIdShowsAThingOnlyWhenItNamesAType)
{
    struct Case
    {
        const char* name;
        std::optional<int> before;
        int id;
        // Nothing shown for none.
        std::optional<int> shown;
    };
    // NOTE: an id beyond the types shows a thing of id 0, also over one
    // shown before, and 65537 is not taken for type 1.
    const auto cases = [](int missingType) {
        return std::vector<Case>{
            {"a type", std::nullopt, 1, 1},
            {"beyond the types, on an empty widget", std::nullopt, missingType, 0},
            {"beyond the types, over a shown thing", 1, missingType, 0},
            {"type 1 in the low 16 bits", std::nullopt, 65537, 0},
            {"type 5 in the low 16 bits, over a shown thing", 1, 65541, 0},
            {"negative", 1, -1, 0},
            {"0 over a shown thing", 1, 0, std::nullopt},
        };
    };
    for (const Case& row : cases(kFirstMissingEffectType)) {
        SCOPED_TRACE(std::string("effect: ") + row.name);
        const UIEffectPtr widget = make<UIEffect>();
        if (row.before)
            widget->setEffectId(*row.before);
        widget->setEffectId(row.id);
        // An empty widget and one showing a thing of id 0 both report id 0, so only the pointer
        // tells them apart.
        ASSERT_EQ(widget->getEffect() != nullptr, row.shown.has_value());
        EXPECT_EQ(widget->getEffectId(), row.shown.value_or(0));
    }
    for (const Case& row : cases(kFirstMissingMissileType)) {
        SCOPED_TRACE(std::string("missile: ") + row.name);
        const UIMissilePtr widget = make<UIMissile>();
        if (row.before)
            widget->setMissileId(*row.before);
        widget->setMissileId(row.id);
        ASSERT_EQ(widget->getMissile() != nullptr, row.shown.has_value());
        EXPECT_EQ(widget->getMissileId(), row.shown.value_or(0));
        // A thing of id 0 faces South too; only the empty widget has no direction.
        EXPECT_EQ(widget->getDirection(), row.shown ? Zmb::South : Zmb::InvalidDirection);
    }
}

TEST_F(ThingWidgetTest, TheThingIsDrawnIntoASquarePassScaledIntoThePaddingRectangle)
{
    struct Case
    {
        const char* name;
        std::function<UIWidgetPtr()> make;
        int side;
        // Whether the pass holds the thing's quad.
        bool drawn;
    };
    const auto effect = [](int id, bool visible = true) {
        // The inner function captures by value, since it is called after the outer one has
        // returned and its parameters are gone.
        return [id, visible]() -> UIWidgetPtr {
            auto widget = std::make_shared<UIEffect>();
            widget->setEffectId(id);
            widget->setEffectVisible(visible);
            return widget;
        };
    };
    const auto missile = [](int id, bool visible = true) {
        return [id, visible]() -> UIWidgetPtr {
            auto widget = std::make_shared<UIMissile>();
            widget->setMissileId(id);
            widget->setMissileVisible(visible);
            return widget;
        };
    };
    const Case cases[] = {
        {"effect", effect(SmallEffect), 32, true},
        {"effect of 2 x 2 sprites", effect(LargeEffect), 64, true},
        {"effect of no type", effect(kFirstMissingEffectType), 32, false},
        {"missile", missile(kMissile), 32, true},
        {"missile of no type", missile(kFirstMissingMissileType), 32, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr widget = row.make();
        widget->setRect(Rect(10, 20, 80, 80));
        // The order is top, right, bottom, left, with four different values so that a mix-up
        // shows. The rectangle below follows: x = 10 + 2, y = 20 + 4, width = 80 - 6 - 2 = 72,
        // height = 80 - 4 - 8 = 68.
        widget->setPadding(4, 6, 8, 2);
        const PoolFrame frame = drawnBy(widget);
        // Destroyed by hand, as make() did not register it, and before the assertions, which may
        // leave the test early.
        widget->destroy();
        ASSERT_EQ(frame.passes.size(), 1u);
        const PoolFramePass& pass = frame.passes[0];
        EXPECT_EQ(pass.size, Size(row.side, row.side));
        EXPECT_EQ(pass.dest, Rect(12, 24, 72, 68));
        EXPECT_EQ(pass.flip, 0);
        // A thing of no type still gets its pass, 32 pixels a side, but with no quad in it. Quads
        // belong to a pass by index, from firstQuad up to but not including endQuad.
        ASSERT_EQ(pass.endQuad - pass.firstQuad, row.drawn ? 1u : 0u);
        if (row.drawn) {
            // The rectangle is in the pass's own coordinates: the thing starts at (0, 0) and fills
            // the square, also when it is made of 2 x 2 sprites.
            EXPECT_EQ(frame.quads[pass.firstQuad].rect, Rect(0, 0, row.side, row.side));
        }
    }
    // Hiding the thing leaves out the pass as well, unlike an id of no type.
    for (const UIWidgetPtr& hidden : {effect(SmallEffect, false)(), missile(kMissile, false)()}) {
        EXPECT_TRUE(drawnBy(hidden).passes.empty());
        hidden->destroy();
    }
}

TEST_F(ThingWidgetTest, TheMissileFliesInTheDirectionItIsGiven)
{
    struct Case
    {
        Zmb::Direction direction;
        uint8_t column;
        uint8_t row;
    };
    // Columns run from west to east and rows from north to south, so South is column 1 of row 2.
    // No direction uses the middle pattern (1, 1).
    const Case cases[] = {
        {Zmb::North, 1, 0},
        {Zmb::East, 2, 1},
        {Zmb::South, 1, 2},
        {Zmb::West, 0, 1},
        {Zmb::NorthEast, 2, 0},
        {Zmb::SouthEast, 2, 2},
        {Zmb::SouthWest, 0, 2},
        {Zmb::NorthWest, 0, 0},
    };
    const UIMissilePtr widget = make<UIMissile>();
    widget->setMissileId(kMissile);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.direction);
        widget->setDirection(row.direction);
        EXPECT_EQ(widget->getDirection(), row.direction);
        EXPECT_EQ(widget->getMissile()->getPatternX(), row.column);
        EXPECT_EQ(widget->getMissile()->getPatternY(), row.row);
    }
    // A new id turns it South again.
    widget->setMissileId(kMissile);
    EXPECT_EQ(widget->getDirection(), Zmb::South);
    EXPECT_EQ(widget->getMissile()->getPatternX(), 1);
    EXPECT_EQ(widget->getMissile()->getPatternY(), 2);

    const UIMissilePtr empty = make<UIMissile>();
    // Without a missile the direction is dropped: it is not remembered and creates no missile.
    empty->setDirection(Zmb::East);
    EXPECT_EQ(empty->getDirection(), Zmb::InvalidDirection);
    EXPECT_EQ(empty->getMissile(), nullptr);
}

TEST_F(ThingWidgetTest, TheThingsKeysComeBeforeTheWidgetsInTheNodesOrder)
{
    const UIMissilePtr missile = make<UIMissile>();
    // The direction comes too early: there is no missile yet.
    missile->applyStyle(styleOf("UIMissile", {{"direction", "1"}, {"missile-id", "1"}, {"virtual", "true"}, {"missile-visible", "false"}}));
    EXPECT_EQ(missile->getMissileId(), kMissile);
    EXPECT_EQ(missile->getDirection(), Zmb::South);
    EXPECT_TRUE(missile->isVirtual());
    EXPECT_FALSE(missile->isMissileVisible());
    // The same key works now that a missile exists, and 1 is East.
    missile->applyStyle(styleOf("UIMissile", {{"direction", "1"}}));
    EXPECT_EQ(missile->getDirection(), Zmb::East);

    const UIEffectPtr effect = make<UIEffect>();
    effect->applyStyle(styleOf("UIEffect", {{"effect-id", "2"}, {"effect-visible", "false"}, {"virtual", "true"}, {"opacity", "0.5"}}));
    EXPECT_EQ(effect->getEffectId(), LargeEffect);
    EXPECT_FALSE(effect->isEffectVisible());
    EXPECT_TRUE(effect->isVirtual());
    EXPECT_FLOAT_EQ(effect->getOpacity(), 0.5f);

    const LogCapture log;
    // The effect's own keys are read first, so the new id is applied before "virtual" fails. The
    // failure ends the style before the base widget reads its opacity, which stays at 0.5. The
    // sprite widget has it the other way round, with the base widget's keys first.
    effect->applyStyle(styleOf("UIEffect", {{"effect-id", "1"}, {"virtual", "maybe"}, {"opacity", "1"}}));
    EXPECT_TRUE(log.saw("failed to cast node value 'maybe' to type 'bool'")) << log.text();
    EXPECT_EQ(effect->getEffectId(), SmallEffect);
    EXPECT_FLOAT_EQ(effect->getOpacity(), 0.5f);
}

} // namespace
